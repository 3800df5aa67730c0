// The programs as a Windows user runs them from a prompt with redirections: standard input,
// output and error are pipes (or files), the command line is quoted as the C runtime splits
// it, the environment holds what the case names. A pseudo-terminal has no place here: the
// console cases go through console_test.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <thread>

#include "tests/support/run.hpp"
#include "tests/win32/redirect.hpp"
#include "tests/win32/wide.hpp"

namespace zqtest {
namespace {

// One argument as the C runtime reads it back: quotes around it when it has a blank or a
// quote or is empty, the backslashes before a quote or the closing quote doubled.
std::wstring quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring q = L"\"";
    size_t slashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
        } else {
            if (c == L'"') q.append(slashes + 1, L'\\');
            slashes = 0;
        }
        q += c;
    }
    q.append(slashes, L'\\');
    return q + L"\"";
}

// The case's variables, and those without which Windows programs do not start properly.
std::wstring environment_block(const std::vector<std::string>& env) {
    std::vector<std::wstring> vars;
    for (const std::string& e : env) vars.push_back(wide(e));
    for (const wchar_t* name : {L"SystemRoot", L"SystemDrive", L"windir", L"TEMP", L"TMP", L"WINEPREFIX"}) {
        wchar_t value[4096];
        const DWORD n = GetEnvironmentVariableW(name, value, 4096);
        const std::wstring prefix = std::wstring(name) + L"=";
        const bool named = std::any_of(vars.begin(), vars.end(), [&](const std::wstring& v) {
            return _wcsnicmp(v.c_str(), prefix.c_str(), prefix.size()) == 0;
        });
        if (n > 0 && n < 4096 && !named) vars.push_back(prefix + value);
    }
    std::sort(vars.begin(), vars.end(),
              [](const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) < 0; });
    std::wstring block;
    for (const std::wstring& v : vars) block += v + L'\0';
    return block + L'\0';
}

std::string read_all(HANDLE h) {
    std::string s;
    char buf[4096];
    DWORD n;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) s.append(buf, n);
    return s;
}

HANDLE inheritable(HANDLE h) {
    HANDLE copy = nullptr;
    DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS);
    CloseHandle(h);
    return copy;
}

// A pipe: the end that the child gets is inheritable, the other is not.
void make_pipe(HANDLE* ours, HANDLE* theirs, bool theirs_reads) {
    HANDLE r, w;
    CreatePipe(&r, &w, nullptr, 1 << 16);
    *ours = theirs_reads ? w : r;
    *theirs = inheritable(theirs_reads ? r : w);
}

HANDLE open_for_child(const std::string& name, bool write) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return CreateFileW(wide(name).c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &sa, write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

Result run_once(const Run& r, const Redirect& io) {
    Result res;
    if (r.via == Via::pty) {
        res.err = "no pseudo-terminal on Windows";
        return res;
    }
    std::wstring line = quoted(wide(r.program));
    for (const std::string& a : r.args) line += L" " + quoted(wide(a));
    std::wstring env = environment_block(r.env);

    HANDLE in_w, in_r, out_r, out_w, err_r, err_w;
    make_pipe(&in_w, &in_r, true);
    make_pipe(&out_r, &out_w, false);
    make_pipe(&err_r, &err_w, false);
    if (r.output_unread) {
        CloseHandle(out_r);
        out_r = nullptr;
    }
    HANDLE input_file = nullptr;
    if (!io.input.empty()) {
        CloseHandle(in_r);
        in_r = open_for_child(io.input, false);
        if (io.input_left_at) DuplicateHandle(GetCurrentProcess(), in_r, GetCurrentProcess(), &input_file, 0, FALSE,
                                              DUPLICATE_SAME_ACCESS);
    }
    if (!io.output.empty()) {
        CloseHandle(out_w);
        out_w = open_for_child(io.output, true);
    }
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in_r;
    si.hStdOutput = out_w;
    si.hStdError = err_w;
    PROCESS_INFORMATION pi{};
    const std::wstring dir = wide(r.dir);
    const auto start = [&] {
        return CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                              CREATE_UNICODE_ENVIRONMENT | DETACHED_PROCESS, env.data(), dir.c_str(), &si, &pi);
    };
    BOOL started = start();
    if (!started && GetLastError() == ERROR_INTERNAL_ERROR) {
        fprintf(stderr, "note: CreateProcessW failed with ERROR_INTERNAL_ERROR, as Wine now and then does under load: "
                        "tried once more\n");
        Sleep(100);
        started = start();
    }
    CloseHandle(in_r);
    CloseHandle(out_w);
    CloseHandle(err_w);
    if (!started) {
        res.err = "CreateProcessW failed: " + std::to_string(GetLastError());
        for (HANDLE h : {in_w, out_r, err_r})
            if (h) CloseHandle(h);
        return res;
    }
    std::thread writer([&] {
        DWORD n;
        if (!r.input.empty()) WriteFile(in_w, r.input.data(), static_cast<DWORD>(r.input.size()), &n, nullptr);
        CloseHandle(in_w);
    });
    std::thread err_reader([&] { res.err = read_all(err_r); });
    std::thread out_reader([&] {
        if (out_r) res.out = read_all(out_r);
    });
    if (WaitForSingleObject(pi.hProcess, static_cast<DWORD>(r.timeout_ms)) != WAIT_OBJECT_0) {
        res.timed_out = true;
        TerminateProcess(pi.hProcess, 255);
        WaitForSingleObject(pi.hProcess, INFINITE);
    }
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    // The child's pipe ends went with it: a writer still blocked fails now.
    writer.join();
    out_reader.join();
    err_reader.join();
    for (HANDLE h : {out_r, err_r})
        if (h) CloseHandle(h);
    if (input_file) {
        // The same file object as the child's input: its position is where the child left it.
        LARGE_INTEGER zero{}, at{};
        SetFilePointerEx(input_file, zero, &at, FILE_CURRENT);
        *io.input_left_at = at.QuadPart;
        CloseHandle(input_file);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (!res.timed_out) {
        // A program's own status is its low 8 bits; an end by an exception is told apart.
        if (code <= 0xFF) res.status = static_cast<int>(code);
        else res.signal = static_cast<int>(code);
    }
    return res;
}

Result run(const Run& r) { return run_redirected(r, {}); }

// Now and then a program under Wine ends with 1 before it has run, writing nothing; every
// program here writes something before it could end so. Such a run is tried once more.
Result run_redirected(const Run& r, const Redirect& io) {
    Result res = run_once(r, io);
    if (res.status == 1 && res.out.empty() && res.err.empty() && io.output.empty()) {
        fprintf(stderr, "note: %s ended with 1 and wrote nothing, as programs under Wine now and then do: "
                        "tried once more\n", r.program.c_str());
        res = run_once(r, io);
    }
    return res;
}

Run at_terminal(const std::string& program, const std::string& dir, std::vector<Step> steps) {
    return Run{.program = program, .dir = dir, .via = Via::pty, .steps = std::move(steps)};
}

bool strace_works() { return false; }

// The test programs sit beside the programs, in the build's bin folder.
std::string bin(const std::string& name) {
    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring dir(self, n);
    dir.resize(dir.find_last_of(L"\\/") + 1);
    return narrow(dir) + name + ".exe";
}
std::string lib(const std::string&) { return ""; }
std::string preloadable(const std::string&) { return ""; }

}  // namespace zqtest
