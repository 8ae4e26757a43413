// An ICMP library with room for only so many echoes in flight, as a platform
// short of sockets or memory under a fleet's load: every echo is answered
// after a short while, but an echo beyond the room fails as a whole. Set by
// TALKPOST_CROWDED_ICMP="<room>,<way>", read at each echo:
//   way "late": the request is taken and its completion routine reports it
//   failed (STATUS_ACCESS_DENIED), as Wine does when it has no socket left;
//   way "at once": IcmpSendEcho2 refuses it (ERROR_NOT_ENOUGH_MEMORY).
// TALKPOST_CROWDED_ICMP_HANDLES="<n>" makes IcmpCreateFile refuse the next n
// handles (ERROR_NO_SYSTEM_RESOURCES), "all" every one.
// Built as a DLL for the echo tests, loaded in place of icmp.dll through the
// library name the tests may set.
#include <windows.h>

#include <winternl.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

HANDLE const kIcmp = reinterpret_cast<HANDLE>(0x1c3);
constexpr DWORD kAnswerMs = 30;
constexpr LONG kFailedStatus = static_cast<LONG>(0xC0000022);  // STATUS_ACCESS_DENIED
// Marks a reply buffer as holding an answer, for IcmpParseReplies.
constexpr unsigned char kAnswered = 0xA5;

using Completion = void(NTAPI*)(PVOID context, PVOID ioStatus, ULONG reserved);

struct Request {
    HANDLE caller;  // the thread whose alertable wait runs the completion
    Completion completion;
    PVOID context;
    IO_STATUS_BLOCK* status;  // inside the caller's reply buffer, as the platform keeps it
    unsigned char* reply;
    bool answer;
};

LONG inFlight = 0;

struct Setting {
    LONG room = 0;
    bool late = true;
};

Setting setting()
{
    char text[64] = {};
    GetEnvironmentVariableA("TALKPOST_CROWDED_ICMP", text, sizeof text);
    Setting s;
    s.room = std::atol(text);
    s.late = std::strstr(text, "at once") == nullptr;
    return s;
}

void NTAPI complete(ULONG_PTR parameter)
{
    auto* request = reinterpret_cast<Request*>(parameter);
    request->status->Status = request->answer ? 0 : kFailedStatus;
    request->status->Information = 0;
    if (request->answer)
        request->reply[0] = kAnswered;
    request->completion(request->context, request->status, 0);
    CloseHandle(request->caller);
    delete request;
}

DWORD WINAPI answerLater(LPVOID parameter)
{
    auto* request = static_cast<Request*>(parameter);
    Sleep(request->answer ? kAnswerMs : 1);
    if (request->answer)
        InterlockedDecrement(&inFlight);
    QueueUserAPC(&complete, request->caller, reinterpret_cast<ULONG_PTR>(request));
    return 0;
}

}  // namespace

extern "C" {

__declspec(dllexport) HANDLE WINAPI IcmpCreateFile()
{
    char refusals[16] = {};
    GetEnvironmentVariableA("TALKPOST_CROWDED_ICMP_HANDLES", refusals, sizeof refusals);
    if (std::strcmp(refusals, "all") == 0 || std::atol(refusals) > 0) {
        if (std::strcmp(refusals, "all") != 0)
            SetEnvironmentVariableA("TALKPOST_CROWDED_ICMP_HANDLES", std::to_string(std::atol(refusals) - 1).c_str());
        SetLastError(ERROR_NO_SYSTEM_RESOURCES);
        return INVALID_HANDLE_VALUE;
    }
    // Completions may still be due when the caller lets the library go.
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCSTR>(&IcmpCreateFile), &self);
    return kIcmp;
}

__declspec(dllexport) DWORD WINAPI IcmpSendEcho2(HANDLE, HANDLE, Completion completion, PVOID context, ULONG, LPVOID,
                                                 WORD, LPVOID, LPVOID reply, DWORD replySize, DWORD)
{
    Setting s = setting();
    bool room = InterlockedIncrement(&inFlight) <= s.room;
    if (!room) {
        InterlockedDecrement(&inFlight);
        if (!s.late) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
    }
    auto* request = new Request{nullptr, completion, context, nullptr, static_cast<unsigned char*>(reply), room};
    std::memset(reply, 0, replySize);
    request->status = reinterpret_cast<IO_STATUS_BLOCK*>(static_cast<unsigned char*>(reply) + replySize -
                                                         sizeof(IO_STATUS_BLOCK));
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &request->caller, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    CloseHandle(CreateThread(nullptr, 0, &answerLater, request, 0, nullptr));
    SetLastError(ERROR_IO_PENDING);
    return 0;
}

__declspec(dllexport) DWORD WINAPI IcmpParseReplies(LPVOID reply, DWORD)
{
    return static_cast<unsigned char*>(reply)[0] == kAnswered ? 1 : 0;
}

__declspec(dllexport) BOOL WINAPI IcmpCloseHandle(HANDLE) { return TRUE; }
}
