// The fuzz target's program where libFuzzer is not linked in: it runs the target once over each
// file named on the command line and each file of each folder named, and says how many it ran.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// run - the target over one file's bytes; false when the file cannot be read.
bool run(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    if (!f) return false;
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int ran = 0, failed = 0;
    for (int a = 1; a < argc; ++a) {
        std::error_code ec;
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(argv[a], ec)) {
            for (const auto& e : std::filesystem::directory_iterator(argv[a], ec))
                if (e.is_regular_file()) files.push_back(e.path());
            std::sort(files.begin(), files.end());
        } else {
            files.push_back(argv[a]);
        }
        for (const auto& p : files) {
            if (run(p)) {
                ++ran;
            } else {
                ++failed;
                std::fprintf(stderr, "compile_fuzz: cannot read %s\n", p.c_str());
            }
        }
    }
    std::fprintf(stderr, "compile_fuzz: %d inputs run\n", ran);
    return failed == 0 ? 0 : 1;
}
