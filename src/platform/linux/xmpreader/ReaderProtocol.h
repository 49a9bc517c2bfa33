#pragma once

// What vornai-xmpreader and the process that started it say to each other over the socket at
// descriptor 3 of the reader. No Qt: the reader links the XMP toolkit and the C++ library only.
//
// Once its limits hold and the toolkit is ready, the reader says kGreeting; a program that says
// anything else first is not this reader. A request is kAsk and a serial number (four bytes,
// little-endian), carrying the open document as SCM_RIGHTS; the reader reads the file behind that
// descriptor, never a path it was given. A reply is one byte of Answer, the serial number of the
// request it answers, the length of the value (four bytes each, little-endian), then the value
// (UTF-8), which only a Value has. The reader ends when the socket is closed, and when the process
// that started it has gone.

#include <cstdint>

#include <sys/socket.h>

namespace xmpreader {

inline constexpr int kSocketDescriptor = 3;

inline constexpr char kGreeting[] = "vornai-xmpreader 1\n";
inline constexpr std::uint32_t kGreetingLength = sizeof kGreeting - 1;

inline constexpr char kAsk = 'a';

enum class Answer : std::uint8_t {
    Value = 'v',        // the document's XMP has a CreatorTool
    NoValue = 'n',      // no XMP, or none with a CreatorTool
    ToolkitError = 'e', // the toolkit failed on the document
    TooLong = 'l',      // a CreatorTool longer than kMostValue
};

inline void putWord(char* at, std::uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        at[i] = char((word >> (8 * i)) & 0xFF);
}

inline std::uint32_t word(const char* at)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t(std::uint8_t(at[i])) << (8 * i);
    return value;
}

inline constexpr std::uint32_t kRequestLength = 5;

// A request as the socket sends and receives it: the ask byte and the serial number, room for one
// descriptor.
struct Request {
    char bytes[kRequestLength] = {kAsk, 0, 0, 0, 0};
    iovec part{bytes, kRequestLength};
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

inline constexpr std::uint32_t kReplyHeader = 9;
// No tool's name comes near this; a longer one is a crafted document, not sent on.
inline constexpr std::uint32_t kMostValue = 1u << 20;

// How the reader ends when it passes a limit (a crash ends it by its signal), and when it cannot
// set itself up (its limits, the toolkit).
inline constexpr int kExitProcessorTime = 70;
inline constexpr int kExitMemory = 71;
inline constexpr int kExitSetUp = 72;

} // namespace xmpreader
