#include "platform/process.h"

#include <cstdio>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/frame_log.h"
#include "platform/speaker.h"

void EndProcess(int exit_code) {
  static bool ending = false;
  if (!ending) {
    ending = true;
    SpeakerOff();
    if (Display* display = CurrentDisplay()) display->Close(exit_code, CapturePicture(ClockNowUs()));
    FrameLogClose();
  }
  std::fflush(stdout);
  std::exit(exit_code);
}
