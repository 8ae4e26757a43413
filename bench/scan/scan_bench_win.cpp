// Figures for Tools -> Scan network over a large network: a scripted
// neighbourhood of <count> servers (10,000) in 10 domains, delivered in pages
// of 100 entries with a pause of <page ms> (50) per page as a network would
// take, scanned by the main window as the menu entry does. Prints the time to
// the merged list, what was found and listed, and the window's answer
// meanwhile (worst and 99th percentile). Run it with tools/scripts/wine-run.sh.
//   scan_bench.exe [count] [page ms]
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "answer_watch_win.h"
#include "app/main_window_win.h"
#include "netscan_scripted_network_win.h"

using namespace talkpost;
using talkpost::test::NetNode;

int main(int argc, char** argv)
{
    const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10000;
    const DWORD pageMs = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 50;
    constexpr std::size_t kDomains = 10;
    constexpr std::size_t kPage = 100;

    NetNode provider = test::domain("Microsoft Windows Network", {});
    provider.displayType = RESOURCEDISPLAYTYPE_NETWORK;
    for (std::size_t d = 0; d < kDomains; ++d) {
        std::vector<NetNode> servers;
        for (std::size_t i = d; i < count; i += kDomains) {
            char name[32];
            std::snprintf(name, sizeof name, "\\\\WS%06zu", i);
            servers.push_back(test::server(name));
        }
        NetNode domain = test::domain("DOMAIN" + std::to_string(d), std::move(servers));
        domain.batch = kPage;
        domain.onEnumerate = [pageMs] { Sleep(pageMs); };
        provider.children.push_back(std::move(domain));
    }
    NetNode top;
    top.children.push_back(std::move(provider));
    auto network = std::make_shared<test::ScriptedNetwork>(std::move(top));

    SystemPrompts prompts;
    MainWindow window(prompts);
    window.setNetwork(network);
    window.show(SW_HIDE);
    bench::pump();
    const std::size_t before = window.computers().count();

    auto start = std::chrono::steady_clock::now();
    double worstMs = 0, p99Ms = 0;
    {
        bench::AnswerWatch answers(window.hwnd(), worstMs, p99Ms);
        SendMessageA(window.hwnd(), WM_COMMAND, MAKEWPARAM(id(MainId::ScanNetwork), 0), 0);
        while (window.scan().running()) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
            bench::pump();
        }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("scan of %zu servers in %zu domains (pages of %zu, %lu ms each): %.2f s, %zu found, %zu added to the list; "
                "window's answer: worst %.1f ms, 99th percentile %.1f ms\n",
                count, kDomains, kPage, static_cast<unsigned long>(pageMs), seconds, window.scan().found(),
                window.computers().count() - before, worstMs, p99Ms);
    return 0;
}
