#pragma once
// The printer stream LPT1. PWK_PRINTER chooses the target: unset, the file LPT1.PRN in
// \PWK; a path, a file or device appended to; "|command", a spooler run through
// /bin/sh -c, one job per printout. Bytes go out raw and unbuffered. A printer that takes
// no more bytes or a spooler still at work holds the program only while no stop comes
// (PollStop): the target is written without blocking, and a spooler left running is ended.

#include <functional>
#include <source_location>
#include <string>
#include <string_view>

#include "host/host_paths.hpp"
#include "host/settings.hpp"
#include "host/unique_fd.hpp"

namespace pwk::host {

class PrinterStream {
 public:
  using Where = std::source_location;

  // The setting is PWK_PRINTER's value; the default file lies in \PWK of these drives.
  PrinterStream(std::string setting, const host::DriveMap& drives)
      : setting_(std::move(setting)), drives_(drives) {}
  ~PrinterStream();
  PrinterStream(const PrinterStream&) = delete;
  PrinterStream& operator=(const PrinterStream&) = delete;

  void Write(std::string_view bytes, Where where = Where::current());
  // The text and the line end 13 10.
  void WriteLine(std::string_view text = {}, Where where = Where::current());
  // The end of one printout: a spooler job's input is closed and the job awaited. A
  // spooler that fails stops the program with its status and the last line it wrote on
  // its standard error.
  void EndJob(Where where = Where::current());
  // The end of the run: the device is released, and a spooler still at work (a printout
  // cut short) is ended.
  void Close();
  // How bytes reach the target: raw, or each as its glyph in UTF-8 (PWK_PRINTER_CHARSET).
  void SetCharset(PrinterCharset charset) { charset_ = charset; }
  // Hands the bytes to the sink (the platterwick command's standard output) instead of
  // PWK_PRINTER's target, until Close.
  void SendTo(std::function<void(std::string_view)> sink);

 private:
  void Open(Where where);
  void Fail(int error, Where where);
  // Writes every byte, waiting while the target takes none; 0 or the error number.
  int Put(std::string_view bytes);
  // Waits up to a few milliseconds for the target to take bytes (events: poll's), reading
  // what the spooler wrote on its standard error meanwhile, then looks for a stop.
  void AwaitTarget(short events);
  void ReadSpoolerErrors();
  // Waits for the spooler's end, watching for a stop; its wait status.
  int AwaitSpooler();
  // The spooler's end as the detail line says it, with the last line of its errors.
  std::string SpoolerEnd(int status) const;
  std::string setting_;
  const host::DriveMap& drives_;
  std::string target_;  // what is printed to, for the messages
  host::UniqueFd fd_;
  int spooler_pid_ = -1;
  host::UniqueFd spooler_errors_;  // the read end of the spooler's standard error
  std::string error_tail_;         // the end of what it wrote there
  std::function<void(std::string_view)> sink_;
  PrinterCharset charset_ = PrinterCharset::kCp437;
};

}  // namespace pwk::host
