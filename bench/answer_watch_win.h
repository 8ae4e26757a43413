// How long a window takes to answer while a benchmark loads it: a thread of
// its own asks it again and again (a message that does nothing, every 10 ms)
// and keeps every wait. Shared by the benchmarks that print the window's
// worst answer and its 99th percentile.
#pragma once

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace talkpost::bench {

// Takes and dispatches every message waiting for this thread.
inline void pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

class AnswerWatch {
public:
    // worstMs and p99Ms receive the longest wait and the 99th percentile when
    // the watch ends, the last one included. Made and ended on the window's thread.
    AnswerWatch(HWND window, double& worstMs, double& p99Ms)
        : result_(worstMs), p99_(p99Ms), thread_([this, window] {
              while (!stop_) {
                  auto before = std::chrono::steady_clock::now();
                  DWORD_PTR result = 0;
                  SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 600000, &result);
                  waits_.push_back(
                      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
                  Sleep(10);
              }
              done_ = true;
          })
    {
    }
    ~AnswerWatch()
    {
        // The watcher may be waiting for the window's answer: keep answering until it has ended.
        stop_ = true;
        while (!done_) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            pump();
        }
        thread_.join();
        std::sort(waits_.begin(), waits_.end());
        result_ = waits_.empty() ? 0 : waits_.back();
        p99_ = waits_.empty() ? 0 : waits_[std::min(waits_.size() - 1, waits_.size() * 99 / 100)];
    }
    AnswerWatch(const AnswerWatch&) = delete;
    AnswerWatch& operator=(const AnswerWatch&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    std::vector<double> waits_;  // the watcher's own until it is done
    double& result_;
    double& p99_;
    std::thread thread_;
};

}  // namespace talkpost::bench
