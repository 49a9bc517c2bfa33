// stalling-file-server MOUNTPOINT NAME SOURCE
//
// A file server (FUSE) that serves one document, NAME with the bytes of SOURCE, at MOUNTPOINT, and
// takes every request of the XMP reader (a process named vornai-xmpreader) without ever answering
// it. Once the kernel has handed such a request over, the reader cannot be ended, not even by
// SIGKILL, until this server goes: what a file server that stops answering does to whatever reads
// from it. Everyone else is answered. Says "serving" on standard output once mounted; ends, and
// unmounts, on SIGTERM, and when the program that started it ends.
#define FUSE_USE_VERSION 34
#include <fuse_lowlevel.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string name;
std::string content;

constexpr fuse_ino_t kDocument = 2;

// The kernel gives the thread that asks; its name is that of the program that started it.
bool isTheReaders(fuse_req_t request)
{
    const fuse_ctx* asker = fuse_req_ctx(request);
    std::ifstream comm("/proc/" + std::to_string(asker->pid) + "/comm");
    std::string command;
    std::getline(comm, command);
    return command == "vornai-xmpreade"; // the kernel keeps 15 characters of a name
}

struct stat attributes(fuse_ino_t inode)
{
    struct stat status{};
    status.st_ino = inode;
    if (inode == FUSE_ROOT_ID) {
        status.st_mode = S_IFDIR | 0755;
        status.st_nlink = 2;
    } else {
        status.st_mode = S_IFREG | 0644;
        status.st_nlink = 1;
        status.st_size = off_t(content.size());
    }
    return status;
}

void lookup(fuse_req_t request, fuse_ino_t parent, const char* entry)
{
    if (isTheReaders(request))
        return; // held, never answered
    if (parent != FUSE_ROOT_ID || name != entry) {
        fuse_reply_err(request, ENOENT);
        return;
    }
    fuse_entry_param found{};
    found.ino = kDocument;
    found.attr = attributes(kDocument);
    fuse_reply_entry(request, &found);
}

void getattr(fuse_req_t request, fuse_ino_t inode, fuse_file_info*)
{
    if (isTheReaders(request))
        return;
    const struct stat status = attributes(inode);
    fuse_reply_attr(request, &status, 0);
}

void open(fuse_req_t request, fuse_ino_t, fuse_file_info* file)
{
    if (isTheReaders(request))
        return;
    file->direct_io = 1; // every read comes here, none from the page cache
    fuse_reply_open(request, file);
}

void read(fuse_req_t request, fuse_ino_t, size_t size, off_t offset, fuse_file_info*)
{
    if (isTheReaders(request))
        return;
    const size_t from = std::min(size_t(offset), content.size());
    fuse_reply_buf(request, content.data() + from, std::min(size, content.size() - from));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: stalling-file-server MOUNTPOINT NAME SOURCE\n");
        return 2;
    }
    // A test that is killed leaves no server, and so no mount, behind.
    const pid_t parent = getppid();
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent)
        return 5;
    name = argv[2];
    std::ifstream source(argv[3], std::ios::binary);
    content.assign(std::istreambuf_iterator<char>(source), std::istreambuf_iterator<char>());
    if (!source.good() && !source.eof())
        return 2;

    fuse_lowlevel_ops operations{};
    operations.lookup = lookup;
    operations.getattr = getattr;
    operations.open = open;
    operations.read = read;
    char* arguments[] = {argv[0], nullptr};
    fuse_args args = FUSE_ARGS_INIT(1, arguments);
    fuse_session* session = fuse_session_new(&args, &operations, sizeof operations, nullptr);
    if (!session)
        return 3;
    if (fuse_set_signal_handlers(session) != 0 || fuse_session_mount(session, argv[1]) != 0) {
        fuse_session_destroy(session);
        return 4;
    }
    std::printf("serving\n");
    std::fflush(stdout);
    const int ended = fuse_session_loop(session);
    fuse_session_unmount(session);
    fuse_remove_signal_handlers(session);
    fuse_session_destroy(session);
    return ended == 0 ? 0 : 1;
}
