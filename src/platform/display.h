// The host renderer: the one interface between the emulated PC and a front end. The front
// end reads what the adapter shows (text page, CRTC, DAC) itself when it is asked to
// present; the platform only tells it when.
#pragma once

#include <cstdint>
#include <string>

class Display {
 public:
  virtual ~Display() = default;
  // False, with the reason, when the front end cannot show the text screen at all (no
  // terminal, a terminal too small); the display check then ends the run.
  virtual bool CanShowText(std::string* reason) const {
    (void)reason;
    return true;
  }
  // The end of a vertical retrace: show what the adapter shows now, if anything visible
  // changed since the last time.
  virtual void Present(int64_t time_us) = 0;
  // Waits at most timeout_us of host time for input and puts the keys that have arrived
  // by now into the keyboard buffer (KeyboardPush*), in the order they arrived. Returns
  // true when a key was put in, or an end of the run was asked for (ProcessRequestEnd),
  // which is only latched here. Must not block when timeout_us is 0.
  virtual bool PollInput(int64_t timeout_us) = 0;
  // True when no key will ever arrive again (a key script used up): a program waiting
  // for a key then ends the run.
  virtual bool InputEnded() { return false; }
  // The run is ending with this exit code: write dumps, restore the host terminal.
  // Called once.
  virtual void Close(int exit_code) = 0;
};

// How the monitor shows the 400 scan lines: as a window shows pixels (square), stretched
// to 4:3 as the monitors of the time did, or as the front end was told. The viewer sets it
// for the art that asks for one.
enum class MonitorAspect { kAsConfigured, kStretched, kSquare };
void SetMonitorAspect(MonitorAspect aspect);
MonitorAspect CurrentMonitorAspect();

// How many character columns the display may show at once of a page wider than the
// screen, as the 132-column modes of later adapters showed: 80 unless the front end can
// show more (a window opened wider).
void SetWidestShownColumns(int columns);
int WidestShownColumns();

// Connects the adapter's output, once, as the PC is switched on: from then on the display
// set presents at each frame start (before anything registered later), its input reaches
// the keyboard, and it is closed when the run ends.
void DisplayConnect();
// Makes the display the one the PC shows on.
void SetDisplay(Display* display);
// What the display check asks: can the display show the text screen? True without one.
bool DisplayCanShowText(std::string* reason);
// Whether the display's input has ended for good.
bool DisplayInputEnded();
