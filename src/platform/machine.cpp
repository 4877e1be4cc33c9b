#include "platform/machine.h"

#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/text_page.h"
#include "platform/vga.h"
#include "platform/vga_timing.h"

void PowerOn(const MachineSetup& setup) {
  ClockSetFrameTimeline(FrameStartUs);
  DisplayConnect();
  Vga.extended = setup.extended;
  TextPageUseExtended(setup.extended);
  BiosSetTextCellWidth(setup.text_cell_width_px);
  // The BIOS sets the text mode as the PC starts, then reports what it was told.
  BiosSetVideoMode(3);
  Vga.video_mode = setup.video_mode;
  ConReset();
}

void PowerOn(uint8_t video_mode) {
  MachineSetup setup;
  setup.video_mode = video_mode;
  PowerOn(setup);
}
