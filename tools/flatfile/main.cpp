// flatfile: the driver's command-line tool. It loads the engine and the
// driver as a host program does and shows what the driver offers.
//
//   flatfile describe
//   flatfile show TABLE [--type TYPE] [--limit N] [--backward] [--logical]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "describe.h"
#include "driver_session.h"
#include "show_table.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: flatfile describe\n"
               "       flatfile show TABLE [--type TYPE] [--limit N] [--backward] [--logical]\n"
               "TYPE is FLATFILE for a fixed table, or FLATFILE-<delimiter>-<separator>\n"
               "or FLATFILE--<separator> for a delimited one. --logical reads the fields\n"
               "as the engine's values instead of their text.\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  tool::ShowOptions show;
  show.typeName = "FLATFILE";
  if (command == "show") {
    if (argc < 3) return Usage();
    show.table = argv[2];
    for (int i = 3; i < argc; ++i) {
      if (std::strcmp(argv[i], "--backward") == 0) {
        show.backward = true;
      } else if (std::strcmp(argv[i], "--logical") == 0) {
        show.logical = true;
      } else if (std::strcmp(argv[i], "--limit") == 0 && i + 1 < argc) {
        show.limit = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
      } else if (std::strcmp(argv[i], "--type") == 0 && i + 1 < argc) {
        show.typeName = argv[++i];
      } else {
        return Usage();
      }
    }
  } else if (command != "describe") {
    return Usage();
  }
  tool::DriverSession session;
  if (session.Load() != 0) return 1;
  return command == "describe" ? tool::Describe(session.driver()) : tool::ShowTable(session.driver(), show);
}
