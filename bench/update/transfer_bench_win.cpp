// Download speed of the update engine: one file fetched through transferFile
// from a server on 127.0.0.1, as this program's engine does it (4,096-byte
// blocks into a temporary file, messages processed between blocks). Prints
// the size, the seconds and the rate. Run by transfer.sh beside curl.
//   transfer_bench <address> <destination folder> [--no-pump | --raw <block size>]
// --no-pump leaves out the message processing between blocks, to show its
// share; --raw reads the same address with the platform's Internet functions
// alone, in blocks of the given size, to show what they cost by themselves.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "update/engine/status_log.h"
#include "update/engine/update_engine_win.h"

namespace {

int rawRead(const char* address, DWORD blockSize)
{
    using talkpost::update::UniqueInternet;
    UniqueInternet internet(InternetOpenA("bench", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    std::string headers = "Authorization: Basic dHB1cGRhdGU6THY4I3VwNDI=\r\n\r\n";
    auto start = std::chrono::steady_clock::now();
    UniqueInternet request(InternetOpenUrlA(internet.get(), address, headers.c_str(),
                                            static_cast<DWORD>(headers.size()), 0x84000100, 0));
    if (!request)
        return 1;
    std::string block(blockSize, '\0');
    long long bytes = 0;
    DWORD got = 0;
    while (InternetReadFile(request.get(), block.data(), blockSize, &got) && got > 0)
        bytes += got;
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("InternetReadFile alone, %lu-byte blocks: %lld bytes in %.3f s = %.1f MB/s\n",
                static_cast<unsigned long>(blockSize), bytes, seconds, bytes / seconds / 1e6);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace talkpost::update;
    if (argc > 4 && std::string(argv[3]) == "--raw")
        return rawRead(argv[1], static_cast<DWORD>(std::atol(argv[4])));
    if (argc < 3) {
        std::fprintf(stderr, "usage: transfer_bench <address> <destination folder>\n");
        return 2;
    }
    std::string folder = argv[2];
    if (folder.back() != '\\')
        folder += '\\';
    setLogFileName(folder + "bench.log");
    UpdateEngine engine;
    engine.settings = talkpostEngineSettings("http://127.0.0.1");
    engine.settings.url = argv[1];
    if (argc > 3 && std::string(argv[3]) == "--no-pump")
        engine.processMessages = [] {};
    std::int64_t bytes = 0;
    engine.onFileProgress = [&](UpdateEngine&, const std::string&, std::int64_t pos, std::int64_t) { bytes = pos; };
    if (engine.openConnection() != kConnected)
        return 1;
    auto start = std::chrono::steady_clock::now();
    bool ok = engine.transferFile(argv[1], folder);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    engine.closeConnection();
    if (!ok) {
        std::fprintf(stderr, "transfer failed\n");
        return 1;
    }
    std::printf("transferFile%s: %lld bytes in %.3f s = %.1f MB/s\n", engine.processMessages ? " without message processing" : "",
                static_cast<long long>(bytes), seconds,
                bytes / seconds / 1e6);
    std::printf("rate_bytes_per_second=%.0f\n", bytes / seconds);
    return 0;
}
