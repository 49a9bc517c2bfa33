#pragma once

// What vornai-xmpreader and the process that started it say to each other over the socket at
// descriptor 3 of the reader. No Qt: the reader links the XMP toolkit and the C++ library only.
//
// A request is one byte, kAsk, carrying the open document as SCM_RIGHTS; the reader reads the file
// behind that descriptor, never a path it was given. A reply is one byte of Answer, the length of
// the value in four bytes (little-endian), then the value (UTF-8). The reader ends when the socket
// is closed, and when the process that started it has gone.

#include <cstdint>

#include <sys/socket.h>

namespace xmpreader {

inline constexpr int kSocketDescriptor = 3;
inline constexpr char kAsk = 'a';

enum class Answer : std::uint8_t {
    Value = 'v',        // the document's XMP has a CreatorTool
    NoValue = 'n',      // no XMP, or none with a CreatorTool
    ToolkitError = 'e', // the toolkit failed on the document
    TooLong = 'l',      // a CreatorTool longer than kMostValue
};

// A request as the socket sends and receives it: the ask byte, room for one descriptor.
struct Request {
    char ask = kAsk;
    iovec part{&ask, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    Request()
    {
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
    }
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;
};

inline constexpr std::uint32_t kReplyHeader = 5;
// No tool's name comes near this; a longer one is a crafted document, not sent on.
inline constexpr std::uint32_t kMostValue = 1u << 20;

// How the reader ends when it passes a limit (a crash ends it by its signal).
inline constexpr int kExitProcessorTime = 70;
inline constexpr int kExitMemory = 71;

} // namespace xmpreader
