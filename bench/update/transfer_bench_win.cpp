// Download speed of the update engine: one file fetched through transferFile
// from a server on 127.0.0.1, as LiveUpdate fetches it: on a worker thread,
// with the progress of every block left in the real wizard's mailbox (which
// mails the dialog at most about thirty times a second), while the dialog's
// thread takes its messages. Prints the size, the seconds, the rate and how
// long the dialog took to answer meanwhile (worst and 99th percentile). Run
// by transfer.sh beside a bare read loop and curl.
//   transfer_bench <address> <destination folder> [--engine | --bare <block size> [--write]]
// --engine leaves the wizard out (a watcher that keeps the count); --bare reads
// the same address with the platform's Internet functions alone, in blocks of
// the given size, and keeps nothing (the most the platform can do), or with
// --write writes each block to a file in the destination folder.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "answer_watch_win.h"
#include "update/engine/status_log.h"
#include "update/engine/update_engine_win.h"
#include "update/wizard/update_wizard_dialog_win.h"
#include "win/controls_win.h"

namespace {

using talkpost::update::UniqueInternet;

// Keeps the bytes of the last block and nothing else.
struct CountingWatcher : talkpost::update::UpdateWatcher {
    long long bytes = 0;
    void fileProgress(const talkpost::update::FileProgress& progress) override { bytes = progress.position; }
    bool cancelRequested() const override { return false; }
    void onWindowThread(const std::function<void()>& work) override { work(); }
};

// Processor time of this process so far (all its threads, user and kernel), in seconds.
double processorSeconds()
{
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user))
        return 0;
    auto seconds = [](const FILETIME& t) {
        return static_cast<double>(static_cast<ULONGLONG>(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

// Wall clock and processor time of one download.
class Stopwatch {
public:
    Stopwatch() : start_(std::chrono::steady_clock::now()), processor_(processorSeconds()) {}
    double seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }
    double processor() const { return processorSeconds() - processor_; }

private:
    std::chrono::steady_clock::time_point start_;
    double processor_;
};

void printRate(const char* what, long long bytes, double seconds, double processor)
{
    std::printf("%s: %lld bytes in %.3f s = %.1f MB/s (processor %.3f s)\n", what, bytes, seconds,
                bytes / seconds / 1e6, processor);
    std::printf("rate_bytes_per_second=%.0f\n", bytes / seconds);
    std::printf("processor_seconds=%.3f\n", processor);
}

int bareRead(const char* address, DWORD blockSize, const std::string& keepIn)
{
    UniqueInternet internet(InternetOpenA("bench", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    std::string headers = "Authorization: Basic dHB1cGRhdGU6THY4I3VwNDI=\r\n\r\n";
    Stopwatch watch;
    UniqueInternet request(InternetOpenUrlA(internet.get(), address, headers.c_str(),
                                            static_cast<DWORD>(headers.size()), 0x84000100, 0));
    if (!request)
        return 1;
    std::string block(blockSize, '\0');
    long long bytes = 0;
    DWORD got = 0;
    talkpost::UniqueFile file;
    if (!keepIn.empty())
        file.reset(CreateFileA((keepIn + "\\bare.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    while (InternetReadFile(request.get(), block.data(), blockSize, &got) && got > 0) {
        bytes += got;
        DWORD written = 0;
        if (file)
            WriteFile(file.get(), block.data(), got, &written, nullptr);
    }
    double seconds = watch.seconds(), processor = watch.processor();
    char what[96];
    std::snprintf(what, sizeof what, "bare InternetReadFile loop, %lu-byte blocks%s", static_cast<unsigned long>(blockSize),
                  file ? ", written to a file" : "");
    printRate(what, bytes, seconds, processor);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace talkpost;
    using namespace talkpost::update;
    if (argc > 4 && std::string(argv[3]) == "--bare")
        return bareRead(argv[1], static_cast<DWORD>(std::atol(argv[4])), argc > 5 ? argv[2] : "");
    if (argc < 3) {
        std::fprintf(stderr, "usage: transfer_bench <address> <destination folder> [--engine | --bare <block size>]\n");
        return 2;
    }
    const bool throughWizard = !(argc > 3 && std::string(argv[3]) == "--engine");
    std::string folder = argv[2];
    if (folder.back() != '\\')
        folder += '\\';
    setLogFileName(folder + "bench.log");
    // Through the wizard the engine is made watching the wizard's mailbox, as
    // in LiveUpdate, and the dialog's download page is shown.
    WizardMailbox mailbox;
    CountingWatcher counter;
    SystemPrompts prompts;
    UpdateEngine engine(prompts, throughWizard ? static_cast<UpdateWatcher*>(&mailbox) : &counter);
    engine.settings = talkpostEngineSettings("http://127.0.0.1");
    engine.settings.url = argv[1];

    UpdateWizardLanguage texts;
    std::unique_ptr<UpdateWizardDialog> dialog;
    if (throughWizard) {
        dialog = std::make_unique<UpdateWizardDialog>(prompts, nullptr, engine, mailbox, texts, WizardDialogSettings{});
        for (WizardControl id : {WizardControl::FileLabel, WizardControl::FileProgress, WizardControl::TotalProgress})
            ShowWindow(dialog->control(id), SW_SHOW);
        ShowWindow(dialog->hwnd(), SW_SHOW);
    }
    if (engine.openConnection() != kConnected)
        return 1;
    Stopwatch watch;
    bool ok = false;
    double worstMs = 0, p99Ms = 0;
    if (dialog) {
        // The download on a worker, as the wizard runs it; this thread is the dialog's.
        talkpost::bench::AnswerWatch answers(dialog->hwnd(), worstMs, p99Ms);
        std::atomic<bool> done{false};
        std::thread worker([&] {
            ok = engine.transferFile(argv[1], folder);
            done = true;
            PostMessageA(dialog->hwnd(), WM_NULL, 0, 0);  // wakes the loop below
        });
        while (!done) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
            talkpost::bench::pump();
        }
        worker.join();
        talkpost::bench::pump();  // the last progress the mailbox mailed
    } else {
        ok = engine.transferFile(argv[1], folder);
    }
    double seconds = watch.seconds(), processor = watch.processor();
    long long fileBytes = 0;
    if (WIN32_FILE_ATTRIBUTE_DATA data; GetFileAttributesExA((folder + "bench.bin").c_str(), GetFileExInfoStandard, &data))
        fileBytes = (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    int shownPosition = dialog ? ProgressBar(dialog->control(WizardControl::FileProgress)).position() : 0;
    dialog.reset();
    engine.closeConnection();
    if (!ok) {
        std::fprintf(stderr, "transfer failed\n");
        return 1;
    }
    if (throughWizard) {
        printRate("transferFile through the wizard's mailbox", fileBytes, seconds, processor);
        std::printf("the wizard's bar shows %d of %lld (the final state)\n", shownPosition, fileBytes);
        std::printf("the dialog's answer meanwhile: worst %.1f ms, 99th percentile %.1f ms\n", worstMs, p99Ms);
    } else {
        printRate("transferFile with a counting watcher", counter.bytes, seconds, processor);
    }
    return 0;
}
