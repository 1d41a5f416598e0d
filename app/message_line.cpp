/*
 * Draws one message through ShowText, where column 0 asks for the centred position.
 */
#include "app/message_line.h"

#include "platform/core/pc_colours.h"
#include "screen/screen_writer.h"

namespace mopkit {

void ShowMessage(int16_t row, const std::string& text) {
  int16_t column = 0;
  ShowText(row, column, kBrightWhite, kBlack, text);
}

}  // namespace mopkit
