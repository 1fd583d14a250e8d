// Bounded run of the mDNS reply fuzz entry for compilers without libFuzzer:
// the seed files, then a fixed number of inputs mutated from them with a fixed
// seed, so every run checks the same inputs. Usage: <runs> <seed folder>.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<Bytes> readSeeds(const std::string &folder)
{
    std::vector<Bytes> seeds;
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return seeds;
    while (dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".bin") != 0)
            continue;
        std::ifstream file(folder + "/" + name, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    closedir(dir);
    return seeds;
}

// One to four edits of the kinds that break DNS messages: flipped bits,
// pointer and length bytes, cut ends, repeated and inserted pieces.
Bytes mutate(Bytes input, std::mt19937 &random)
{
    static const std::uint8_t interesting[] = {0x00, 0x01, 0x3F, 0x40, 0x7F, 0xC0, 0xC1, 0xFF};
    const int edits = 1 + int(random() % 4);
    for (int e = 0; e < edits; ++e) {
        const std::size_t at = input.empty() ? 0 : random() % input.size();
        switch (random() % 6) {
        case 0:
            if (!input.empty())
                input[at] ^= std::uint8_t(1u << (random() % 8));
            break;
        case 1:
            if (!input.empty())
                input[at] = interesting[random() % sizeof interesting];
            break;
        case 2:
            input.resize(at);
            break;
        case 3: {
            if (input.empty())
                break;
            const std::size_t length = 1 + random() % 16;
            const Bytes piece(input.begin() + long(at), input.begin() + long(std::min(input.size(), at + length)));
            input.insert(input.begin() + long(random() % (input.size() + 1)), piece.begin(), piece.end());
            break;
        }
        case 4: {
            const std::uint16_t target = std::uint16_t(0xC000 | (random() % (input.size() + 4)));
            const std::uint8_t pointer[] = {std::uint8_t(target >> 8), std::uint8_t(target & 0xFF)};
            input.insert(input.begin() + long(at), pointer, pointer + 2);
            break;
        }
        default:
            if (!input.empty())
                input[at] = std::uint8_t(random());
            break;
        }
    }
    if (input.size() > 2048)
        input.resize(2048);
    return input;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <runs> <seed folder>\n", argv[0]);
        return 2;
    }
    const long runs = std::strtol(argv[1], nullptr, 10);
    std::vector<Bytes> pool = readSeeds(argv[2]);
    if (pool.empty()) {
        std::fprintf(stderr, "no seed files in %s\n", argv[2]);
        return 2;
    }
    for (const Bytes &seed : pool)
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
    LLVMFuzzerTestOneInput(nullptr, 0);

    std::mt19937 random(20261215u);
    const std::size_t seedCount = pool.size();
    for (long i = 0; i < runs; ++i) {
        // Mostly from the seeds, sometimes from an earlier mutant, so edits
        // pile up; the pool stays small.
        const Bytes &parent = (random() % 4 == 0) ? pool[random() % pool.size()] : pool[random() % seedCount];
        Bytes input = mutate(parent, random);
        LLVMFuzzerTestOneInput(input.data(), input.size());
        if (pool.size() < seedCount + 256)
            pool.push_back(std::move(input));
        else
            pool[seedCount + random() % 256] = std::move(input);
    }
    std::printf("%ld inputs checked\n", runs + long(seedCount) + 1);
    return 0;
}
