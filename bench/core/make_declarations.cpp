// Writes COUNT declarations of about MIB MiB each into FOLDER as
// part1.xml ... partCOUNT.xml, all of one taxpayer, schema and period, with
// records of about RECORD_BYTES bytes (213 when not given).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/core/declaration_data.h"
#include "files/read.h"
#include "files/replace.h"

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: make_declarations FOLDER COUNT MIB [RECORD_BYTES]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const int count = std::atoi(argv[2]);
  const std::size_t bytes = static_cast<std::size_t>(std::atof(argv[3]) * (1 << 20));
  const std::size_t recordBytes = argc == 5 ? static_cast<std::size_t>(std::atol(argv[4])) : tessarine::bench::kRecordBytes;
  try {
    for (int i = 1; i <= count; ++i) {
      tessarine::WriteWholeFile(folder + "/part" + std::to_string(i) + ".xml",
                                tessarine::bench::MakeLargeDeclaration(bytes, static_cast<std::size_t>(i) * 10000000, recordBytes));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_declarations: %s\n", e.what());
    return 1;
  }
  return 0;
}
