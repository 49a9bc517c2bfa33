// A program in the XMP reader's place that breaks the protocol in the way its name says
// (fake-reader-<way>, a link to this program): what the process that starts the reader meets
// when the program beside it is not the reader, or a reader gone wrong.
#include "ReaderProtocol.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kSocket = xmpreader::kSocketDescriptor;

void sendAll(const std::string& bytes)
{
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = send(kSocket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            _exit(0);
        sent += std::size_t(n);
    }
}

std::string reply(char answer, std::uint32_t serial, const std::string& value, std::uint32_t length)
{
    std::string bytes(xmpreader::kReplyHeader, '\0');
    bytes[0] = answer;
    xmpreader::putWord(bytes.data() + 1, serial);
    xmpreader::putWord(bytes.data() + 5, length);
    return bytes + value;
}

std::string reply(char answer, std::uint32_t serial, const std::string& value = std::string())
{
    return reply(answer, serial, value, std::uint32_t(value.size()));
}

// The next request's serial number; ends this program once the socket is closed.
std::uint32_t nextRequest()
{
    xmpreader::Request request;
    const ssize_t got = recvmsg(kSocket, &request.message, MSG_CMSG_CLOEXEC | MSG_WAITALL);
    if (got != ssize_t(xmpreader::kRequestLength))
        _exit(0);
    for (cmsghdr* c = CMSG_FIRSTHDR(&request.message); c; c = CMSG_NXTHDR(&request.message, c))
        if (c->cmsg_type == SCM_RIGHTS) {
            int descriptor = -1;
            std::memcpy(&descriptor, CMSG_DATA(c), sizeof descriptor);
            close(descriptor);
        }
    return xmpreader::word(request.bytes + 1);
}

// Waits until the socket is closed, saying nothing.
[[noreturn]] void listenOnly()
{
    char byte;
    while (recv(kSocket, &byte, 1, 0) > 0) {
    }
    _exit(0);
}

} // namespace

int main(int, char** argv)
{
    std::string way = argv[0];
    way = way.substr(way.rfind("fake-reader-") + std::strlen("fake-reader-"));
    const std::string greeting(xmpreader::kGreeting, xmpreader::kGreetingLength);

    if (way == "exits")
        return 3;
    if (way == "mute")
        listenOnly();
    if (way == "nonsense") {
        sendAll("HTTP/1.1 200 OK\r\n");
        listenOnly();
    }
    if (way == "deaf") {
        // Alive and ready, but no longer listening: a request to it must fail, not end the one who
        // sends it.
        shutdown(kSocket, SHUT_RD);
        sendAll(greeting);
        pause();
        return 0;
    }
    sendAll(greeting);
    for (;;) {
        const std::uint32_t serial = nextRequest();
        if (way == "silent")
            continue;
        if (way == "over-cap") // a length past any value, then what would look like the next answer
            sendAll(reply('v', serial, std::string(), xmpreader::kMostValue + 1) + reply('v', serial + 1, "stale"));
        else if (way == "wrong-serial")
            sendAll(reply('v', serial + 7, "stale"));
        else if (way == "unknown-answer")
            sendAll(reply('x', serial));
        else if (way == "no-value-with-length") // what would look like the next answer, as its value
            sendAll(reply('n', serial, reply('v', serial + 1, "stale")));
        else if (way == "error-with-length")
            sendAll(reply('e', serial, reply('v', serial + 1, "stale")));
        else if (way == "twice") // the answer, and at once one that no request asked for
            sendAll(reply('v', serial, "first") + reply('v', serial + 1, "stale"));
        else
            return 4;
    }
}
