#pragma once
// The printer stream LPT1. PWK_PRINTER chooses the target: unset, the file LPT1.PRN in
// \PWK; a path, a file or device appended to; "|command", a spooler run through
// /bin/sh -c, one job per printout. Bytes go out raw and unbuffered.

#include <source_location>
#include <string>
#include <string_view>

namespace pwk {

class PrinterStream {
 public:
  using Where = std::source_location;

  PrinterStream() = default;
  ~PrinterStream();
  PrinterStream(const PrinterStream&) = delete;
  PrinterStream& operator=(const PrinterStream&) = delete;

  void Write(std::string_view bytes, Where where = Where::current());
  // The text and the line end 13 10.
  void WriteLine(std::string_view text = {}, Where where = Where::current());
  // The end of one printout: a spooler job's input is closed and the job awaited.
  void EndJob(Where where = Where::current());
  // The end of the run: the device is released.
  void Close();

 private:
  void Open(Where where);
  void Fail(int error, Where where);
  int fd_ = -1;
  int spooler_pid_ = -1;
};

// The program's printer stream, open for the whole run.
PrinterStream& Printer();

}  // namespace pwk
