// The entry of a fuzz target built without libFuzzer (g++, or any build without
// KALMOR_FUZZ): runs the target once on every file named, and on every file of every
// folder named, so that the test run replays the corpus and a crash fixed once stays
// fixed. Options that libFuzzer would take ("-runs=0") are ignored.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void runFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A fresh copy of exactly the file's size, so that a read past the end is caught.
    std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
}

} // namespace

int main(int argc, char* argv[])
{
    int runs = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.starts_with('-'))
            continue;
        const std::filesystem::path path(argument);
        if (std::filesystem::is_directory(path)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const auto& file : files) {
                runFile(file);
                ++runs;
            }
        } else if (std::filesystem::is_regular_file(path)) {
            runFile(path);
            ++runs;
        } else {
            std::fprintf(stderr, "no such file or folder: %s\n", argument.c_str());
            return 2;
        }
    }
    std::printf("%d inputs replayed\n", runs);
    // An empty corpus would make the test pass without testing anything.
    return runs > 0 ? 0 : 1;
}
