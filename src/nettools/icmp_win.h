// The entry points of icmp.dll that the echo test and the sweep call. The
// library is loaded when needed, not linked at build time, so its functions
// are declared here once.
#pragma once

#include <windows.h>

namespace talkpost {

using IcmpCreateFileFn = HANDLE(WINAPI *)();
using IcmpSendEchoFn = DWORD(WINAPI *)(HANDLE icmp, ULONG destination,
                                       LPVOID requestData, WORD requestSize,
                                       LPVOID requestOptions,
                                       LPVOID replyBuffer, DWORD replySize,
                                       DWORD timeout);
// The completion routine is called as an I/O completion routine: (context,
// I/O status block, reserved); the platform header declares it loosely.
using IcmpEchoCompletion = void(NTAPI *)(PVOID context, PVOID ioStatus,
                                         ULONG reserved);
using IcmpSendEcho2Fn = DWORD(WINAPI *)(
    HANDLE icmp, HANDLE event, IcmpEchoCompletion apcRoutine, PVOID apcContext,
    ULONG destination, LPVOID requestData, WORD requestSize,
    LPVOID requestOptions, LPVOID replyBuffer, DWORD replySize, DWORD timeout);
using IcmpParseRepliesFn = DWORD(WINAPI *)(LPVOID replyBuffer, DWORD replySize);
using IcmpCloseHandleFn = BOOL(WINAPI *)(HANDLE icmp);

// Room for one reply header with its 8 bytes of ICMP error data; the echo
// carries no payload, so nothing more comes back.
constexpr DWORD kIcmpReplyBufferSize = 128;

} // namespace talkpost
