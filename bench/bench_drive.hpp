#pragma once
// A drive C in a temporary directory with \PWK, its empty data files and a finished setup,
// for benchmarks that start PWK.EXE on it.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace pwk::bench {

struct Drive {
  Drive() {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "pwk-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root = pattern;
    fs::create_directory(Data());
    for (const char* name :
         {"CDDATA.DAT", "CTDATA.DAT", "ALDATA.DAT", "ETDATA.DAT", "WISHFILE.DAT"})
      std::ofstream(Data() / name, std::ios::binary);
    std::ofstream(Data() / "CONFIG.DAT", std::ios::binary)
        << "JANE OWNER\r\n12 ELM STREET\r\n4B\r\nSPRINGFIELD\r\nIL\r\n62701\r\n\xeb\r\n";
  }
  ~Drive() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  Drive(const Drive&) = delete;
  Drive& operator=(const Drive&) = delete;

  std::filesystem::path Data() const { return root / "PWK"; }
  // The whole environment PWK.EXE runs in on this drive.
  std::vector<std::string> Env() const {
    return {"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin",
            "PWK_DRIVE_C=" + root.string(), "PWK_PRINTER=" + (root / "printer.out").string()};
  }

  std::filesystem::path root;
};

}  // namespace pwk::bench
