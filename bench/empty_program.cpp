// What a C++ program linked as the program is costs in memory when it does
// nothing: the same shared libraries loaded (the C++ library and terminfo),
// for the benchmark to set the program's peak memory against. Given a word,
// it writes one byte, so that the time to a first byte that the libraries'
// loading alone costs can be measured too.
#include <term.h>
#include <unistd.h>

#include <string>

int main(int argc, char** /*argv*/) {
  // Never true: the libraries are linked, not used.
  if (argc > 1000) return tigetnum(std::string("cols").data());
  if (argc == 2 && write(STDOUT_FILENO, "x", 1) != 1) return 1;
  return 0;
}
