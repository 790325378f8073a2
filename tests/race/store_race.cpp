// Several processes on one collection file at once, through the store's own saves: each
// appends, edits, deletes and writes back entries at random, and writes down what each
// save answered. At the end every confirmed change must be in the file, exactly once and
// in the order of its entry's history, and no refused one.
//
//   store_race race [--processes 8] [--rounds 40] [--entries 0] [--seed 1] [--dir D]
//   store_race kill [--trials 12] [--seed 1] [--dir D]
//   store_race add --platterwick PATH [--processes 4] [--adders 4] [--rounds 40] [--seed 1]
//
// add: as race, with as many more processes that each run `platterwick add` again and
// again, every added entry confirmed by the command's exit status; the catalogue's data
// entry and edit saves and the command's adds must all be in the file.
//
// kill: two processes save at once and each stops itself (SIGKILL) at a chosen step of a
// chosen save; then one clean run saves once. Nothing confirmed may be lost, nothing
// half made may be in the file, no temporary file may be left and the user's own files
// in \PWK must be as they were.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/program_stop.hpp"
#include "collections/edit_session.hpp"
#include "host/data_lock.hpp"
#include "host/leftovers.hpp"
#include "host/replacement_file.hpp"
#include "store/entry_store.hpp"

namespace {

using pwk::EditedFile;
using pwk::EditSave;
using pwk::Entry;
using pwk::EntryStore;

struct Options {
  std::string mode;
  int processes = 8;
  int rounds = 40;
  int trials = 12;
  int entries = 0;  // in the file at the start of a race
  int adders = 4;   // processes that run `platterwick add`
  unsigned seed = 1;
  std::string dir;
  std::string platterwick;
};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "store_race: %s\n", what.c_str());
  std::exit(1);
}

// One process's record of its saves: P before a save, then C (confirmed) or R (refused).
// A kind (A append, E edit, D delete, I a deleted entry written back), the entry's
// artist, and its state before and after: a title, "-" and the title it had when
// deleted, or "none" before it was appended.
class Journal {
 public:
  Journal(const std::string& path) : out_(path, std::ios::app) {}
  void Note(char status, int op, char kind, const std::string& artist, const std::string& from,
            const std::string& to) {
    out_ << status << ' ' << op << ' ' << kind << '\t' << artist << '\t' << from << '\t' << to
         << '\n';
    out_.flush();  // the process may be killed at any moment after this
  }

 private:
  std::ofstream out_;
};

// The step at which a process stops itself: the nth time it reaches it.
pwk::host::SaveStep gKillStep;
int gKillCountdown = 0;
void KillAtStep(pwk::host::SaveStep step) {
  if (step == gKillStep && --gKillCountdown == 0) ::raise(SIGKILL);
}

struct Worker {
  int id;
  std::string path;
  std::mt19937 random;
  Journal journal;
  int next_op = 0;
  int next_title = 0;

  // Every title is written once only, so a title names one change.
  std::string NewTitle() { return "V" + std::to_string(id) + "." + std::to_string(++next_title); }

  void Append() {
    const int op = next_op++;
    Entry entry{"P" + std::to_string(id) + " N" + std::to_string(op), NewTitle()};
    journal.Note('P', op, 'A', entry.artist, "none", entry.title);
    pwk::AppendEntries(path, &entry, 1);
    journal.Note('C', op, 'A', entry.artist, "none", entry.title);
  }

  // One save of the session: what it changes, as the journal tells it.
  void Save(EntryStore& store, EditedFile& file, bool leave_out) {
    const int op = next_op++;
    const std::string artist(store.Artist(file.slot));
    const std::string title(store.Title(file.slot));
    const std::string from = file.on_file ? file.filed.title : "-" + file.filed.title;
    const char kind = leave_out ? 'D' : file.on_file ? 'E' : 'I';
    const std::string to = leave_out ? "-" + file.filed.title : title;
    journal.Note('P', op, kind, artist, from, to);
    // Only a count for the report: another process may change the file right after this.
    if (pwk::host::StampOf(path) != file.stamp) journal.Note('M', op, kind, artist, from, to);
    const EditSave result = pwk::SaveEdit(store, file, leave_out);
    journal.Note(result == EditSave::kSaved ? 'C' : 'R', op, kind, artist, from, to);
  }

  // An edit screen's visit: load, choose an entry, then a save, a delete, or a delete
  // and a save; other saves of this process may come between its load and its keys.
  void Session() {
    EntryStore store;
    EditedFile file = pwk::LoadForEdit(store, path);
    if (file.count == 0) return Append();
    // Half the visits go to the first few entries, so that windows meet on one entry.
    const int span = random() % 2 == 0 ? std::min(file.count, 6) : file.count;
    pwk::ChooseEntry(store, file, 1 + static_cast<int>(random() % span));
    const unsigned what = random() % 10;
    if (random() % 3 == 0) Append();
    if (what < 5) {
      store.SetTitle(file.slot, NewTitle());
      Save(store, file, false);
    } else if (what < 8) {
      Save(store, file, true);
    } else {
      Save(store, file, true);
      if (random() % 2 == 0) Append();
      store.SetTitle(file.slot, NewTitle());
      Save(store, file, false);
    }
  }

  void Run(int rounds) {
    for (int round = 0; round < rounds; ++round) {
      if (random() % 3 == 0)
        Append();
      else
        Session();
    }
  }
};

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Each worker in a process of its own; returns how many were killed.
int RunWorkers(const std::string& path, const std::string& journals, int count, int rounds,
               unsigned seed, const std::vector<std::pair<pwk::host::SaveStep, int>>& kills) {
  std::vector<pid_t> children;
  for (int id = 0; id < count; ++id) {
    pid_t pid = ::fork();
    if (pid < 0) Fail("fork failed");
    if (pid == 0) {
      if (static_cast<size_t>(id) < kills.size()) {
        gKillStep = kills[id].first;
        gKillCountdown = kills[id].second;
        pwk::host::SetSaveStepHook(KillAtStep);
      }
      try {
        Worker worker{id, path, std::mt19937(seed * 1000 + id),
                      Journal(journals + "/journal." + std::to_string(id))};
        worker.Run(rounds);
      } catch (const pwk::ProgramStop& stop) {
        std::fprintf(stderr, "worker %d stopped: %s %s\n", id, stop.message.c_str(),
                     stop.detail.c_str());
        ::_exit(3);
      }
      ::_exit(0);
    }
    children.push_back(pid);
  }
  int killed = 0;
  for (pid_t child : children) {
    int status;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      ++killed;
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      Fail("a worker failed");
  }
  return killed;
}

struct Transition {
  std::string from, to;
  bool pending;
};

// The file must be every entry's history played to its end: confirmed changes all of
// it, each one once; pending ones (of killed processes) may or may not be in it.
struct Tally {
  int confirmed = 0;
  int refused = 0;
  int merged = 0;  // saves that found the file changed since their load
};

Tally Check(const std::string& path, const std::string& journals, int workers,
            const std::vector<std::string>& initial) {
  Tally tally;
  const std::string bytes = ReadFile(path);
  std::vector<std::string> lines;
  for (size_t at = 0; at < bytes.size();) {
    const size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) Fail("the file ends inside a line");
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  if (lines.size() % 2 != 0) Fail("the file ends after an artist line");
  std::map<std::string, std::vector<std::string>> in_file;  // artist: titles
  std::set<std::string> titles_in_file;
  for (size_t i = 0; i < lines.size(); i += 2) {
    in_file[lines[i]].push_back(lines[i + 1]);
    titles_in_file.insert(lines[i + 1]);
  }

  std::map<std::string, std::vector<Transition>> history;
  std::set<std::string> refused;
  for (int id = 0; id < workers; ++id) {
    std::ifstream in(journals + "/journal." + std::to_string(id));
    std::map<int, std::pair<char, std::vector<std::string>>> last;  // op: status, fields
    for (std::string line; std::getline(in, line);) {
      std::istringstream fields(line);
      char status;
      int op;
      fields >> status >> op;
      // The kind, the artist, the state before and after, apart by tabs.
      std::string rest;
      std::getline(fields, rest);
      std::vector<std::string> parts;
      for (size_t at = 1, tab; at <= rest.size(); at = tab + 1) {
        tab = std::min(rest.find('\t', at), rest.size());
        parts.push_back(rest.substr(at, tab - at));
      }
      if (parts.size() != 4) Fail("a journal line is broken: " + line);
      if (status == 'M')
        ++tally.merged;
      else
        last[op] = {status, parts};
    }
    for (const auto& [op, record] : last) {
      const auto& [status, parts] = record;
      if (status == 'R')
        refused.insert(parts[3]);
      else
        history[parts[1]].push_back({parts[2], parts[3], status == 'P'});
      tally.confirmed += status == 'C';
      tally.refused += status == 'R';
    }
  }
  for (const std::string& artist : initial) history[artist];
  for (const auto& [artist, titles] : in_file)
    if (!history.count(artist)) Fail("an entry that nobody wrote: " + artist);

  std::set<std::string> initial_set(initial.begin(), initial.end());
  for (const auto& [artist, transitions] : history) {
    const auto found = in_file.find(artist);
    const size_t copies = found == in_file.end() ? 0 : found->second.size();
    if (copies > 1) Fail(artist + " is in the file " + std::to_string(copies) + " times");
    std::vector<size_t> pending;
    for (size_t i = 0; i < transitions.size(); ++i)
      if (transitions[i].pending) pending.push_back(i);
    bool explained = false;
    for (unsigned subset = 0; subset < (1u << pending.size()) && !explained; ++subset) {
      std::map<std::string, std::string> next;
      bool fork_in_history = false;
      for (size_t i = 0; i < transitions.size(); ++i) {
        const auto p = std::find(pending.begin(), pending.end(), i);
        if (p != pending.end() && !(subset >> (p - pending.begin()) & 1)) continue;
        fork_in_history |= !next.emplace(transitions[i].from, transitions[i].to).second;
      }
      if (fork_in_history) continue;  // two changes made from one state: one was lost
      std::string state = initial_set.count(artist) ? "V0" : "none";
      size_t used = 0;
      while (next.count(state) && used <= next.size()) {
        state = next[state];
        ++used;
      }
      if (used != next.size()) continue;
      const bool absent = state == "none" || state[0] == '-';
      explained = absent ? copies == 0 : copies == 1 && found->second[0] == state;
    }
    if (!explained) {
      std::string told;
      for (const Transition& t : transitions)
        told += " " + t.from + ">" + t.to + (t.pending ? "?" : "");
      Fail(artist + ": the file (" + (copies ? found->second[0] : std::string("absent")) +
           ") is not its history:" + told);
    }
  }
  for (const std::string& title : refused)
    if (titles_in_file.count(title)) Fail("a refused change is in the file: " + title);
  return tally;
}

std::vector<std::string> Names(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Setup(const std::string& root, int entries, const std::string& stem) {
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root + "/PWK");
  std::vector<std::string> initial;
  std::string bytes;
  for (int i = 1; i <= entries; ++i) {
    initial.push_back(stem + std::to_string(i));
    bytes += initial.back() + "\r\nV0\r\n";
  }
  WriteFile(root + "/PWK/CDDATA.DAT", bytes);
  return initial;
}

int Race(const Options& options) {
  const std::string root = options.dir + "/race";
  const std::vector<std::string> initial = Setup(root, options.entries, "I");
  const std::string path = root + "/PWK/CDDATA.DAT";
  RunWorkers(path, root, options.processes, options.rounds, options.seed, {});
  const Tally tally = Check(path, root, options.processes, initial);
  // The lock file stays from the first save on.
  if (Names(root + "/PWK") != std::vector<std::string>{pwk::host::kLockFileName, "CDDATA.DAT"})
    Fail("something besides CDDATA.DAT and the lock file is in \\PWK");
  EntryStore store;
  std::printf(
      "race: %d processes, %d rounds each, seed %u: %d saves confirmed, %d refused, %d made "
      "to a file changed since its load; %d entries at the end, every history whole\n",
      options.processes, options.rounds, options.seed, tally.confirmed, tally.refused, tally.merged,
      store.Load(path));
  return 0;
}

// One process of the add race: `platterwick add` run rounds times, each entry new, told
// confirmed by the command's exit status 0.
void RunAdds(const std::string& platterwick, const std::string& root, int id, int rounds) {
  Journal journal(root + "/journal." + std::to_string(id));
  for (int op = 0; op < rounds; ++op) {
    const std::string artist = "ADD" + std::to_string(id) + " N" + std::to_string(op);
    const std::string title = "V" + std::to_string(id) + "." + std::to_string(op + 1);
    journal.Note('P', op, 'A', artist, "none", title);
    const pid_t pid = ::fork();
    if (pid < 0) Fail("fork failed");
    if (pid == 0) {
      ::setenv("PWK_DRIVE_C", root.c_str(), 1);
      ::unsetenv("PWK_DRIVE_D");
      // A long run outgrows the default limit; a full collection is not what is raced.
      ::setenv("PWK_MAX_ENTRIES", "1000000", 1);
      if (FILE* quiet = std::fopen("/dev/null", "w")) ::dup2(::fileno(quiet), 1);
      ::execl(platterwick.c_str(), "platterwick", "add", "cd", artist.c_str(), title.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      Fail("platterwick add " + artist + " ended with status " + std::to_string(status));
    journal.Note('C', op, 'A', artist, "none", title);
  }
}

int AddRace(const Options& options) {
  if (options.platterwick.empty()) Fail("add needs --platterwick PATH");
  const std::string root = options.dir + "/add";
  const std::vector<std::string> initial = Setup(root, options.entries, "I");
  const std::string path = root + "/PWK/CDDATA.DAT";
  // An installed catalogue: the command reads all five files before it adds.
  std::vector<std::string> six = {"ALDATA.DAT", "CDDATA.DAT", "CONFIG.DAT",
                                  "CTDATA.DAT", "ETDATA.DAT", "WISHFILE.DAT"};
  for (const std::string& name : six)
    if (name != "CDDATA.DAT") WriteFile(root + "/PWK/" + name, "");
  std::vector<pid_t> adders;
  for (int a = 0; a < options.adders; ++a) {
    const pid_t pid = ::fork();
    if (pid < 0) Fail("fork failed");
    if (pid == 0) {
      // Ids after the catalogue's workers', so every title is still written once only.
      RunAdds(options.platterwick, root, options.processes + a, options.rounds);
      ::_exit(0);
    }
    adders.push_back(pid);
  }
  RunWorkers(path, root, options.processes, options.rounds, options.seed, {});
  for (pid_t adder : adders) {
    int status = 0;
    ::waitpid(adder, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("an adding process failed");
  }
  const int workers = options.processes + options.adders;
  const Tally tally = Check(path, root, workers, initial);
  // The lock file stays from the first save on.
  std::vector<std::string> listed = Names(root + "/PWK");
  std::erase(listed, pwk::host::kLockFileName);
  if (listed != six) Fail("something besides the six data files and the lock file is in \\PWK");
  for (const std::string& name : six)
    if (name != "CDDATA.DAT" && !ReadFile(root + "/PWK/" + name).empty())
      Fail(name + " was changed");
  EntryStore store;
  std::printf(
      "add: %d catalogue processes and %d running platterwick add, %d rounds each, seed %u: "
      "%d saves and adds confirmed, %d refused; %d entries at the end, every history whole\n",
      options.processes, options.adders, options.rounds, options.seed, tally.confirmed,
      tally.refused, store.Load(path));
  return 0;
}

int Kill(const Options& options) {
  using pwk::host::SaveStep;
  const SaveStep steps[] = {SaveStep::kTemporaryMade, SaveStep::kPieceWritten, SaveStep::kFlushed,
                            SaveStep::kRenamed,       SaveStep::kAppending,    SaveStep::kAppended};
  const std::map<std::string, std::string> users = {
      {"MY NOTES.TXT", "my own notes\r\n"},
      {".hidden", "a file of mine"},
      {".pwk-notes", "not a save's"},
      {".pwk-CDDATA.DAT-mine", "not a save's either"}};
  std::mt19937 random(options.seed);
  int killed = 0, left = 0;
  for (int trial = 0; trial < options.trials; ++trial) {
    const std::string root = options.dir + "/kill" + std::to_string(trial);
    // Over one piece, so a rewrite can be stopped half written.
    const std::vector<std::string> initial = Setup(root, 40000, "INITIAL ENTRY NUMBER ");
    for (const auto& [name, bytes] : users) WriteFile(root + "/PWK/" + name, bytes);
    const std::string path = root + "/PWK/CDDATA.DAT";
    std::vector<std::pair<SaveStep, int>> kills;
    for (int i = 0; i < 2; ++i) kills.push_back({steps[random() % 6], 1 + random() % 3});
    killed += RunWorkers(path, root, 2, 6, options.seed * 100 + trial, kills);
    for (const std::string& name : Names(root + "/PWK")) left += pwk::host::IsTemporaryName(name);
    // The clean run: one save, which clears what the dead ones left.
    if (::pid_t pid = ::fork(); pid == 0) {
      Journal journal(root + "/journal.2");
      Entry entry{"CLEAN RUN", "V9.0"};
      journal.Note('P', 0, 'A', entry.artist, "none", entry.title);
      pwk::AppendEntries(path, &entry, 1);
      journal.Note('C', 0, 'A', entry.artist, "none", entry.title);
      ::_exit(0);
    } else {
      int status;
      ::waitpid(pid, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("the clean run failed");
    }
    Check(path, root, 3, initial);
    std::vector<std::string> expected = {"CDDATA.DAT", pwk::host::kLockFileName};
    for (const auto& [name, bytes] : users) {
      expected.push_back(name);
      if (ReadFile(root + "/PWK/" + name) != bytes) Fail(name + " was changed");
    }
    std::sort(expected.begin(), expected.end());
    if (Names(root + "/PWK") != expected)
      Fail("a temporary file was left in trial " + std::to_string(trial));
    std::filesystem::remove_all(root);
  }
  std::printf(
      "kill: %d trials, seed %u: %d processes killed in saves, %d temporary files they left "
      "were cleared, history whole\n",
      options.trials, options.seed, killed, left);
  if (killed == 0) Fail("no save was stopped: the kill points were never reached");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
#ifdef PWK_RACE_STRESS
  options.rounds = 400;
  options.trials = 200;
#endif
  if (argc < 2)
    Fail(
        "usage: store_race race|kill|add [--processes N] [--adders N] [--rounds N] [--trials N] "
        "[--seed N] [--dir D] [--platterwick PATH]");
  options.mode = argv[1];
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const char* value = argv[i + 1];
    if (flag == "--processes")
      options.processes = std::atoi(value);
    else if (flag == "--rounds")
      options.rounds = std::atoi(value);
    else if (flag == "--entries")
      options.entries = std::atoi(value);
    else if (flag == "--trials")
      options.trials = std::atoi(value);
    else if (flag == "--seed")
      options.seed = static_cast<unsigned>(std::atoi(value));
    else if (flag == "--dir")
      options.dir = value;
    else if (flag == "--adders")
      options.adders = std::atoi(value);
    else if (flag == "--platterwick")
      options.platterwick = value;
    else
      Fail("unknown option " + flag);
  }
  bool made = false;
  if (options.dir.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "pwk-race-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp failed");
    options.dir = pattern;
    made = true;
  }
  int result;
  if (options.mode == "race")
    result = Race(options);
  else if (options.mode == "kill")
    result = Kill(options);
  else if (options.mode == "add")
    result = AddRace(options);
  else
    Fail("unknown mode " + options.mode);
  if (made) std::filesystem::remove_all(options.dir);
  return result;
}
