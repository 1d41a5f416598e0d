#include "platform/terminal/terminal_host.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/pc_clock.h"
#include "platform/core/signal_hold.h"
#include "platform/terminal/bios_clock.h"
#include "platform/terminal/closing_text.h"
#include "platform/terminal/escape_sequences.h"
#include "platform/terminal/terminal_modes.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal/window_title.h"

namespace mopkit {

namespace {

using std::chrono::milliseconds;

// Type-ahead kept for the program; more than a PC's fifteen keys, so keys
// typed through a long pause are not lost, but bounded. (A bracketed paste
// never gets here: the decoder drops it whole.)
constexpr size_t kKeyboardCapacity = 256;
// Mouse reporting and its encodings: another program may have left them
// on, and the keyboard is all the program reads.
constexpr std::array kMouseModes = {9, 1000, 1002, 1003, 1005, 1006, 1015};

// One sequence each: some terminals take only the first of a list of modes.
std::string MouseOff() {
  std::string off;
  for (const int mode : kMouseModes) off += DecReset(mode);
  return off;
}

std::chrono::nanoseconds SinceMidnightNow() {
  static LocalMidnight local_midnight;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return local_midnight.since(now);
}

}  // namespace

TerminalHost::TerminalHost(int in_fd, int out_fd, TerminalInfo info, TerminalSize size)
    : in_fd_(in_fd), out_fd_(out_fd), info_(std::move(info)), size_(size) {
  InstallTerminalHandlers();
}

TerminalHost::~TerminalHost() { RestoreTerminal(); }

void TerminalHost::attach(Machine& machine) {
  machine_ = &machine;
  display_.emplace(ColourModeFor(machine.config().adapter, info_.colours), info_.cursor_shapes,
                   size_.rows, size_.columns, info_.erasing);
  set_size(size_);
  if (!TakeTerminal(in_fd_, out_fd_)) return;
  const std::pair<std::string, std::string> modes[] = {
      {MouseOff(), ""},
      // Autowrap off: a glyph in the terminal's last cell can never scroll it.
      {DecReset(kAutowrapMode), DecSet(kAutowrapMode)},
      {"", Sgr({0}) + DecSet(kCursorVisibleMode)},
  };
  // A mode whose undo could not be kept is not switched on, nor those after
  // it; these few always fit in the room of a terminal taken afresh.
  for (const auto& [on, undo] : modes) {
    if (!SwitchMode(on, undo)) return;
  }
  // Where no status row fits, the title alone says what Enter will do. As a
  // mode, the title pushed is popped at every end, and after a stop, which
  // popped it, pushed and set again.
  if (const std::string title = PushAndSetTitle(title_); info_.title_stack && !title.empty()) {
    static_cast<void>(SwitchMode(title, PopTitle(), Undo::kOnce));
  }
}

void TerminalHost::set_clock_speed(int speed) {
  clock_speed_ = std::max(speed, 1);
  fast_start_of_day_ = SinceMidnightNow();
  fast_started_ = Clock::now();
}

std::chrono::nanoseconds TerminalHost::time_of_day() const {
  if (clock_speed_ == 1) return SinceMidnightNow();
  return FastTimeOfDay(fast_start_of_day_, Clock::now() - fast_started_, clock_speed_);
}

void TerminalHost::set_size(TerminalSize size) {
  size_ = size;
  if (display_) display_->resize(size.rows, size.columns);
  rows_shown_.reset();
}

void TerminalHost::draw_rows() {
  // After a clear both rows are blank.
  if (!rows_shown_) rows_shown_.emplace();
  rows_changed_ = false;
  // On 24 or 25 rows there is no row to spare.
  if (size_.rows < kStatusRow) return;
  std::string bytes;
  const auto update = [&](int row, std::string& shown, std::string text) {
    bytes += RowUpdateBytes(row, shown, text, size_.columns);
    shown = std::move(text);
  };
  if (status_line_) {
    StatusLine line = *status_line_;
    if (panel_) line.note = panel_->note();
    update(kStatusRow, (*rows_shown_)[0], FitStatusLine(line, size_.columns));
  }
  if (size_.rows >= kPacketRow) {
    update(kPacketRow, (*rows_shown_)[1],
           panel_ && panel_->listing()
               ? FitPacketRow(panel_->packet_text(), panel_->tagged_text(), size_.columns)
               : std::string());
  }
  if (bytes.empty()) return;
  WriteToTerminal(bytes);
  SetEraseBelowPicture(true);
}

void TerminalHost::rest_on_packet() {
  if (!panel_ || !panel_->listing() || size_.rows < kPacketRow) return;
  panel_->rest();
  draw_rows();
}

void TerminalHost::list_bar(int item, std::string_view tags) {
  if (!panel_) return;
  panel_->bar(item, tags);
  rows_changed_ = true;
}

void TerminalHost::packet_list(const std::vector<std::string>& paths, bool table_full) {
  if (!panel_) return;
  panel_->list(paths, table_full);
  rows_changed_ = true;
}

ScreenImage TerminalHost::screen() const {
  ScreenImage image;
  if (machine_->columns() == kScreenColumns) {
    // One read of video memory for the lot.
    std::array<uint8_t, kScreenRows * kScreenColumns * 2> video{};
    machine_->memory().read_block(machine_->video_segment(), 0, video);
    for (size_t cell = 0; cell < image.size(); ++cell) {
      image[cell] = {video[cell * 2], video[cell * 2 + 1]};
    }
    return image;
  }
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      image[static_cast<size_t>((row - 1) * kScreenColumns + column - 1)] = {
          machine_->cell_char(row, column), machine_->cell_attr(row, column)};
    }
  }
  return image;
}

CursorView TerminalHost::cursor() const {
  const CursorState& state = machine_->cursor();
  return {state.row, state.column, state.visible, ShapeFor(state.start_line, state.end_line)};
}

void TerminalHost::present(bool last) {
  if (!display_) return;
  // Nothing written to the screen or the cursor since the last present: the
  // terminal shows it already.
  const Presented now{machine_->screen_generation(), machine_->cursor()};
  if (!last && presented_ && presented_->generation == now.generation &&
      presented_->cursor == now.cursor) {
    if (rows_changed_) draw_rows();
    return;
  }
  presented_ = now;
  const int bottom_before = display_->bottom_row();
  const std::string frame =
      last ? display_->final_update(screen(), cursor()) : display_->update(screen(), cursor());
  if (display_->shaped_cursor() && !shape_undo_kept_) {
    // Asked for once: a reset too long to keep with the other undos is left
    // out, and the restore leaves the shape as on a terminal without one.
    shape_undo_kept_ = true;
    static_cast<void>(SwitchMode("", info_.cursor_shape_reset));
  }
  if (!frame.empty()) {
    // Until the whole frame is out, the terminal may show rows of either picture.
    SetPictureBottom(std::max(bottom_before, display_->bottom_row()), size_.rows);
    WriteToTerminal(frame);
    SetPictureBottom(display_->bottom_row(), size_.rows);
  }
  // After the frame that cleared the terminal, which erased it too.
  if ((!rows_shown_ || rows_changed_) && !last) draw_rows();
}

void TerminalHost::handle_events() {
  bool repaint = false;
  if (TakeResumeEvent()) {
    RetakeTerminal();
    if (display_) display_->invalidate();
    rows_shown_.reset();
    repaint = true;
  }
  if (TakeResizeEvent()) repaint = true;
  if (!repaint) return;
  presented_.reset();
  // The size may have changed while the program was stopped, too.
  if (const auto size = QueryTerminalSize(out_fd_)) {
    set_size(*size);
  } else if (display_) {
    display_->invalidate();
    rows_shown_.reset();
  }
  present();
}

void TerminalHost::take_keys() {
  while (auto key = decoder_.next_key()) {
    if (*key == "\x03") {
      raise(SIGINT);  // Ctrl+C ends the program as the signal does
    } else if (*key == "\x1a") {
      raise(SIGTSTP);  // Ctrl+Z suspends it
      handle_events();
    } else if (keyboard_.size() < kKeyboardCapacity) {
      keyboard_.push_back(std::move(*key));
    }
  }
}

void TerminalHost::read_input(std::optional<milliseconds> timeout, const sigset_t* during) {
  std::array<pollfd, 2> ready_fds{pollfd{in_fd_, POLLIN, 0},
                                  pollfd{panel_ ? panel_->reading_fd() : -1, POLLIN, 0}};
  timespec limit{};
  if (timeout) {
    limit.tv_sec = static_cast<time_t>(timeout->count() / 1000);
    limit.tv_nsec = static_cast<long>(timeout->count() % 1000 * 1'000'000);
  }
  const auto start = Clock::now();
  const int ready =
      ppoll(ready_fds.data(), ready_fds[1].fd >= 0 ? 2 : 1, timeout ? &limit : nullptr, during);
  if (ready > 0 && ready_fds[1].revents != 0 && panel_->take_reading()) {
    rows_changed_ = true;
    draw_rows();
  }
  if (ready == 0 || (ready < 0 && errno == EINTR) || (ready > 0 && ready_fds[0].revents == 0)) {
    // Waited with nothing to read: only this counts toward an ESC's timeout.
    decoder_.elapse(std::chrono::duration_cast<milliseconds>(Clock::now() - start));
    take_keys();
    return;
  }
  if (ready < 0) return;
  std::array<char, 256> bytes{};
  const ssize_t count = read(in_fd_, bytes.data(), bytes.size());
  if (count > 0) {
    decoder_.feed(std::string_view(bytes.data(), static_cast<size_t>(count)));
    take_keys();
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    // The terminal is gone: end as a hang-up does.
    raise(SIGHUP);
  }
}

void TerminalHost::wait(Clock::time_point deadline, bool until_key) {
  while (true) {
    handle_events();
    const auto now = Clock::now();
    if ((until_key && !keyboard_.empty()) || now >= deadline) return;
    auto timeout = std::chrono::ceil<milliseconds>(deadline - now);
    if (const auto left = decoder_.time_left()) timeout = std::min(timeout, *left);
    read_input(std::max(timeout, milliseconds{1}));
  }
}

void TerminalHost::wait_for_key() {
  // The signals that call for a redraw stay blocked but while the host
  // sleeps, so one that comes after the last look at them still wakes it.
  const SignalHold redraw(SignalSet({SIGWINCH, SIGCONT, SIGTSTP}));
  while (true) {
    // Let in what came meanwhile first: a stop's SIGCONT waits while the
    // stop's own handler runs, and the two make one redraw.
    redraw.let_in();
    handle_events();
    if (!keyboard_.empty()) break;
    // The bar rests: only now is the packet under it looked at.
    rest_on_packet();
    std::optional<milliseconds> timeout;
    if (const auto left = decoder_.time_left()) timeout = std::max(*left, milliseconds{1});
    if (const auto patience = panel_ ? panel_->patience() : std::nullopt) {
      if (*patience <= milliseconds{0}) {
        if (panel_->show_facts()) draw_rows();
        continue;
      }
      timeout = std::min(timeout.value_or(*patience), *patience);
    }
    read_input(timeout, &redraw.before());
  }
}

uint32_t TerminalHost::clock_ticks() {
  handle_events();
  const SpinPacer::ClockRead read = pacer_.clock_read(time_of_day());
  if (read.sleep > std::chrono::nanoseconds::zero()) {
    // The program keeps reading the tick it read last: it waits for the next.
    present();
    wait(Clock::now() + in_real_time(read.sleep), false);
  }
  return read.tick;
}

std::string TerminalHost::poll_key() {
  handle_events();
  if (keyboard_.empty()) {
    present();
    read_input(milliseconds{0});  // keys typed meanwhile, without waiting
    // The program keeps polling with nothing else between: it waits for a key.
    if (keyboard_.empty() && pacer_.empty_poll()) wait(Clock::now() + in_real_time(kOneTick), true);
  }
  if (!keyboard_.empty()) pacer_.other_call();
  return take_key();
}

std::string TerminalHost::wait_key() {
  handle_events();
  pacer_.other_call();
  if (keyboard_.empty()) {
    present();
    wait_for_key();
  }
  return take_key();
}

std::string TerminalHost::take_key() {
  if (keyboard_.empty()) return {};
  std::string key = std::move(keyboard_.front());
  keyboard_.pop_front();
  return key;
}

void TerminalHost::tone(int /*hertz*/, float ticks) {
  handle_events();
  pacer_.other_call();
  present();
  const auto start = Clock::now();
  if (bell_.tone_starts(start)) WriteToTerminal("\a");
  // Bounded, so that no duration overflows the clock's arithmetic.
  const double seconds = std::isfinite(ticks) && ticks > 0
                             ? std::min(ticks / kTicksPerSecond, double{kSecondsPerDay})
                             : 0.0;
  wait(start + in_real_time(std::chrono::duration<double>(seconds)), false);
  bell_.tone_ended(Clock::now());
}

void TerminalHost::end_program() {
  if (panel_) panel_->stop();
  handle_events();
  present(true);
  RestoreTerminal();
  const int record_error = SendClosingText();
  std::exit(end_status_ ? end_status_(record_error) : (record_error == 0 ? 0 : 1));
}

void TerminalHost::check_break() {
  handle_events();
  read_input(milliseconds{0});
}

}  // namespace mopkit
