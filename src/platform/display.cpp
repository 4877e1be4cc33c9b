#include "platform/display.h"

#include "platform/clock.h"
#include "platform/process.h"

namespace {

Display* current_display = nullptr;
MonitorAspect monitor_aspect = MonitorAspect::kAsConfigured;
int widest_shown_columns = 80;

void PresentAtFrameStart(int64_t frame_start_us) {
  if (current_display != nullptr) current_display->Present(frame_start_us);
}

bool WaitForInput(int64_t timeout_us) {
  return current_display != nullptr && current_display->PollInput(timeout_us);
}

void CloseAtEnd(int exit_code) {
  if (current_display != nullptr) current_display->Close(exit_code);
}

}  // namespace

void DisplayConnect() {
  static bool connected = false;
  if (connected) return;
  ClockOnFrameStart(PresentAtFrameStart);
  ClockSetInputWaiter(WaitForInput);
  ProcessOnEnd(CloseAtEnd);
  connected = true;
}

void SetDisplay(Display* display) {
  current_display = display;
}

bool DisplayCanShowText(std::string* reason) {
  return current_display == nullptr || current_display->CanShowText(reason);
}

void SetMonitorAspect(MonitorAspect aspect) {
  monitor_aspect = aspect;
}

MonitorAspect CurrentMonitorAspect() {
  return monitor_aspect;
}

void SetWidestShownColumns(int columns) {
  widest_shown_columns = columns;
}

int WidestShownColumns() {
  return widest_shown_columns;
}

bool DisplayInputEnded() { return current_display != nullptr && current_display->InputEnded(); }
