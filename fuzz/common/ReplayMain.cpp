// The main of a fuzz target in the plain build: in place of libFuzzer it runs the target once on
// each input it is given and ends, so that the test command builds every target and replays its
// seeds. Arguments are files and folders; a folder's files (and those of its subfolders) are
// taken in name order, so a failure repeats the same way. An empty input runs first, as libFuzzer
// runs one. A crash names the input it met on the way out; a finished run prints its count.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

const uint8_t kNone = 0;

// The input being run, for the signal handler (which may only use async-signal-safe calls).
char g_current[4096] = "(empty input)";

void OnFatalSignal(int signal)
{
    const char head[] = "replay: crashed on ";
    (void)!write(2, head, sizeof head - 1);
    (void)!write(2, g_current, strlen(g_current));
    (void)!write(2, "\n", 1);
    std::signal(signal, SIG_DFL);
    raise(signal);
}

bool RunFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::snprintf(g_current, sizeof g_current, "%s", path.c_str());
    // A copy of its own, as libFuzzer hands it: a read past the end meets no neighbouring input.
    std::vector<uint8_t> data(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(data.empty() ? &kNone : data.data(), data.size());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(signal, OnFatalSignal);
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        std::error_code error;
        if (std::filesystem::is_directory(arg, error)) {
            std::vector<std::filesystem::path> inFolder;
            for (auto it = std::filesystem::recursive_directory_iterator(arg, error);
                 !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
                if (it->is_regular_file(error))
                    inFolder.push_back(it->path());
            }
            std::sort(inFolder.begin(), inFolder.end());
            files.insert(files.end(), inFolder.begin(), inFolder.end());
        } else if (std::filesystem::is_regular_file(arg, error)) {
            files.push_back(arg);
        } else {
            std::fprintf(stderr, "replay: no such file or folder: %s\n", argv[i]);
            return 2;
        }
    }
    LLVMFuzzerTestOneInput(&kNone, 0);
    for (const auto& file : files) {
        if (!RunFile(file))
            return 2;
    }
    std::printf("replay: %zu inputs and the empty one ran\n", files.size());
    return 0;
}
