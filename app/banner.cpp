#include "app/banner.h"

#include "app/message_line.h"
#include "platform/core/pc_colours.h"
#include "platform/program/console.h"
#include "screen/frames.h"
#include "screen/screen_writer.h"

namespace mopkit {

void BeginScreen() {
  // ShowText leaves its own colours current; the clear must use the base ones.
  SetColours(kGrey, kBlack);
  ClearScreen();
  int16_t column = 1;
  ShowText(1, column, kBrightWhite, kBlue, " MOPKIT 1.0 ");
}

void ShowBanner() {
  BeginScreen();
  DrawBox(8, 10, 14, 70, 1, kGrey, kBlack, "");
  DrawDivider(10, 10, 10, 70, 1, kGrey, kBlack);
  ShowMessage(9, "Tallowfen presents.....");
  ShowMessage(11, "MOPKIT - A mail packet and reply manager");
  ShowMessage(12, "For Lumenview, Corvo and other QWK mail readers.");
  ShowMessage(13, "Copyright (c) Tallowfen. All rights reserved.");
  Pause(3);
}

void SayFarewell() {
  BeginScreen();
  ShowMessage(12, "Thanks for using MOPKIT from Tallowfen!");
  Pause(3);
  // No colours set first: the clear takes the bright white that ShowText left.
  ClearScreen();
  EndProgram();
}

}  // namespace mopkit
