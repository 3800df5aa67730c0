/*
 * Runs DOS programs in DOSBox and brings back their status and output. The cases are dealt out to
 * a few parallel sessions, each with its own folder as drive C, which holds the programs, a folder
 * per case and a batch that runs the cases in turn. The host writes all of this before the first
 * DOSBox starts and reads results only after the last one has ended or been killed. A case reports
 * through files in its folder, RC.TXT for the status and OUT.TXT for the output, and the session's
 * log explains a case that left no status.
 */
#include "tests/dos/dosbox.hpp"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "tests/support/files.hpp"

namespace zqtest::dos {
namespace {

namespace fs = std::filesystem;

// One limit for all sessions together, counted from when the last was started, not a limit per
// case.
constexpr int session_timeout_ms = 30000;
const char* const program_dirs[] = {ZQ_DOS_COM_DIR, ZQ_DOS_TEST_BIN_DIR};

// Found by the build (find_program); empty when DOSBox is not installed.
std::string dosbox_path() { return ZQ_DOSBOX; }

std::string program_path(const std::string& name) {
    for (const char* d : program_dirs) {
        const std::string p = std::string(d) + "/" + name;
        if (access(p.c_str(), R_OK) == 0) return p;
    }
    return "";
}

// ERRORLEVEL n is true for every status from n up: ascending SETs leave the status itself.
// It must be run with CALL, or the calling batch never resumes.
std::string status_batch() {
    std::string b = "@ECHO OFF\r\n";
    // With status 3 the lines for 0 to 3 hold and the last SET leaves RC=3. ERRORLEVEL 0 always
    // holds, so the RC of the case before never remains.
    for (int n = 0; n < 256; ++n) b += "IF ERRORLEVEL " + std::to_string(n) + " SET RC=" + std::to_string(n) + "\r\n";
    return b + "ECHO %RC%>RC.TXT\r\n";
}

std::string conf(const std::string& mount) {
    return "[sdl]\nfullscreen=false\n"
           "[cpu]\ncore=normal\ncputype=386\ncycles=fixed 100000\n"
           "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
           "[autoexec]\nmount c " + mount + "\nc:\nCALL \\RUN.BAT\nexit\n";
}

// i is the index in the whole list of cases, not in the session: case 7 is C007 wherever it runs.
// The buffer takes C, up to six digits and the NUL.
std::string case_folder(size_t i) {
    char name[8];
    snprintf(name, sizeof name, "C%03zu", i);
    return name;
}

struct Session {
    std::string dir;
    std::vector<size_t> cases;
    pid_t pid = -1;
    bool finished = false;
};

void start(Session& s, const std::string& dosbox) {
    const std::string conf_path = s.dir + "/SESSION.CNF";
    const std::string log_path = s.dir + "/dosbox.log";
    s.pid = fork();
    // The parent goes back with the child's pid. Everything below runs in the child and must end
    // in exec or _exit, never in a return to the caller's code.
    if (s.pid != 0) return;
    // Its own HOME, so that parallel sessions never share DOSBox's settings folder.
    setenv("HOME", s.dir.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!freopen(log_path.c_str(), "w", stdout) || !freopen(log_path.c_str(), "a", stderr)) _exit(126);
    if (!freopen("/dev/null", "r", stdin)) _exit(126);
    execl(dosbox.c_str(), "dosbox", "-conf", conf_path.c_str(), "-exit", static_cast<char*>(nullptr));
    // _exit leaves out the exit handlers and buffered output that fork copied from the parent.
    // wait_all() ignores the code, so a failed start shows as a finished session whose cases have
    // no RC.TXT.
    _exit(127);
}

long long now_ms() {
    timespec t;
    // The monotonic clock keeps a change of the system time from stretching or cutting the
    // timeout.
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

void wait_all(std::vector<Session>& sessions) {
    const long long deadline = now_ms() + session_timeout_ms;
    for (;;) {
        bool all = true;
        for (Session& s : sessions) {
            if (s.finished) continue;
            int st;
            // WNOHANG returns at once, so one slow session does not hold up the check of the
            // others.
            if (waitpid(s.pid, &st, WNOHANG) == s.pid) s.finished = true;
            else all = false;
        }
        if (all) return;
        if (now_ms() > deadline) break;
        usleep(10000);
    }
    for (Session& s : sessions) {
        if (s.finished) continue;
        // finished stays false, which run_all() reports as a timeout; the waitpid after the kill
        // reaps the process.
        kill(s.pid, SIGKILL);
        waitpid(s.pid, nullptr, 0);
    }
}

}  // namespace

std::optional<std::string> keys_command(const std::string& bytes) {
    // The BIOS keyboard buffer has 16 places and keeps one free to tell full from empty, so a
    // sixteenth key gives nullopt.
    constexpr size_t buffer_keys = 15;
    std::string cmd = "\\KEYS.COM";
    size_t keys = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned word = static_cast<unsigned char>(bytes[i]);
        if (word == 0) {
            // A key of character 0 and scan code 0 delivers a single byte.
            if (i + 1 == bytes.size() || bytes[i + 1] == 0) return std::nullopt;
            // A NUL byte announces a scan code, which goes into the high byte: 00 3B becomes 3B00,
            // while a plain a is 0061. The extra step of i makes the two bytes one key.
            word = static_cast<unsigned>(static_cast<unsigned char>(bytes[++i])) << 8;
        }
        char hex[8];
        snprintf(hex, sizeof hex, " %04X", word);
        cmd += hex;
        if (++keys > buffer_keys) return std::nullopt;
    }
    return cmd;
}

std::string unavailable(const std::vector<std::string>& programs) {
    if (dosbox_path().empty()) return "dosbox is not installed (apt-get install dosbox)";
    for (const std::string& p : programs)
        if (program_path(p).empty())
            return p + " is missing: build the dos preset (cmake --preset dos && cmake --build --preset dos)";
    return "";
}

std::vector<Result> run_all(const std::vector<Case>& cases, const std::string& root) {
    std::vector<Result> results(cases.size());
    const unsigned cpus = std::max(1u, std::thread::hardware_concurrency());
    // Two to eight sessions by processor count, but never more than there are cases: 5 cases on 16
    // processors give 5. Without cases count is 0, and the loop below never reaches its remainder
    // by 0.
    const size_t count = std::min<size_t>(cases.size(), std::clamp(cpus, 2u, 8u));
    std::vector<Session> sessions(count);
    for (size_t i = 0; i < cases.size(); ++i) sessions[i % count].cases.push_back(i);

    const std::string batch = status_batch();
    for (size_t n = 0; n < count; ++n) {
        Session& s = sessions[n];
        s.dir = root + "/s" + std::to_string(n);
        fs::create_directories(s.dir);
        for (const char* d : program_dirs) {
            // With ec, a program folder that does not exist gives an empty range instead of an
            // exception.
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(d, ec))
                if (e.path().extension() == ".COM")
                    fs::copy_file(e.path(), s.dir + "/" + e.path().filename().string(),
                                  fs::copy_options::overwrite_existing);
        }
        write_file(s.dir + "/RC.BAT", batch);
        std::string run = "@ECHO OFF\r\n";
        for (size_t i : s.cases) {
            const Case& c = cases[i];
            Result& r = results[i];
            r.dir = s.dir + "/" + case_folder(i);
            fs::create_directories(r.dir);
            if (c.setup) c.setup(r.dir);
            write_file(r.dir + "/IN.TXT", c.input);
            run += "CD \\" + case_folder(i) + "\r\n";
            if (!c.before.empty()) run += c.before + "\r\n";
            if (!c.drive_a.empty()) run += "IMGMOUNT A " + c.drive_a + " -t floppy\r\n";
            run += (c.drive_a.empty() ? "\\" : "A:\\") + c.program + (c.args.empty() ? "" : " " + c.args) +
                   (c.console_input ? "" : " <" + (c.input_device.empty() ? "IN.TXT" : c.input_device)) +
                   (c.console_output ? "" : " >OUT.TXT") + "\r\n";
            // Comes straight after the program, as another command between them could change
            // ERRORLEVEL; the unmount waits for the same reason.
            run += "CALL \\RC.BAT\r\n";
            if (!c.drive_a.empty()) run += "IMGMOUNT -u A\r\n";
        }
        write_file(s.dir + "/RUN.BAT", run);
        write_file(s.dir + "/SESSION.CNF", conf(s.dir));
    }

    const std::string dosbox = dosbox_path();
    for (Session& s : sessions) start(s, dosbox);
    wait_all(sessions);

    for (size_t n = 0; n < count; ++n) {
        for (size_t i : sessions[n].cases) {
            Result& r = results[i];
            // Set for each case, even one that ran, before the statuses are read. A program that
            // hangs holds up its session, so the cases after it get the timeout text too.
            r.log = (sessions[n].finished ? "DOSBox ended early; its log: " : "DOSBox timed out; its log: ") +
                    read_file(sessions[n].dir + "/dosbox.log");
        }
    }
    for (Result& r : results) {
        const std::string rc = r.dir + "/RC.TXT";
        if (access(rc.c_str(), R_OK) != 0) continue;
        const std::string text = read_file(rc);
        // An empty or non-numeric text counts as not run, since atoi would turn it into status 0.
        if (text.empty() || text[0] < '0' || text[0] > '9') continue;
        r.status = atoi(text.c_str());
        if (access((r.dir + "/OUT.TXT").c_str(), R_OK) == 0) r.out = read_file(r.dir + "/OUT.TXT");
        r.ran = true;
        // What the case's checks look at is what the program left, not the harness files.
        for (const char* f : {"RC.TXT", "OUT.TXT", "IN.TXT"}) fs::remove(r.dir + "/" + f);
    }
    return results;
}

std::map<std::string, Result> run_named(const NamedCases& cases, const std::string& root) {
    std::vector<Case> runs;
    for (const auto& [name, c] : cases) runs.push_back(c);
    const std::vector<Result> r = run_all(runs, root);
    std::map<std::string, Result> m;
    // Results keep the order of the cases, so i joins name and result. Of two cases with the same
    // name, the later one stays.
    for (size_t i = 0; i < cases.size(); ++i) m[cases[i].first] = r[i];
    return m;
}

}  // namespace zqtest::dos
