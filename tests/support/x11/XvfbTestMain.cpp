#include <QApplication>
#include <QByteArray>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// An X server of the test program's own, Xvfb, on a display number it picks itself (it
// writes the number to a pipe), so that the tests never meet the user's desktop or another
// test program's server. It ends with the test program, however that ends.
class OwnXServer {
public:
    OwnXServer()
    {
        int numbers[2];
        if (pipe(numbers) != 0)
            return;
        const std::string write_end = std::to_string(numbers[1]);
        pid_ = fork();
        if (pid_ == 0) {
            // The server goes when the test program goes, also when it is killed.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(numbers[0]);
            execlp("Xvfb", "Xvfb", "-displayfd", write_end.c_str(), "-screen", "0", "1280x1024x24",
                   "-nolisten", "tcp", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(numbers[1]);
        char number[32] = {};
        std::size_t length = 0;
        while (pid_ > 0 && length < sizeof number - 1) {
            const ssize_t got = read(numbers[0], number + length, sizeof number - 1 - length);
            if (got > 0)
                length += static_cast<std::size_t>(got);
            else if (got == 0 || errno != EINTR)
                break;
            if (std::strchr(number, '\n'))
                break;
        }
        close(numbers[0]);
        if (length > 0 && std::strchr(number, '\n'))
            display_ = ":" + std::string(number, std::strcspn(number, "\n"));
    }
    ~OwnXServer()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    OwnXServer(const OwnXServer &) = delete;
    OwnXServer &operator=(const OwnXServer &) = delete;

    // ":<number>", or empty when Xvfb did not start.
    const std::string &display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

bool only_listing_tests(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    return false;
}

} // namespace

// The window's tests on a real X server through Qt's xcb platform, with input that comes
// from the X server as a user's does.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (only_listing_tests(argc, argv))
        return RUN_ALL_TESTS();

    const OwnXServer server;
    if (server.display().empty()) {
        std::fprintf(stderr, "cannot start Xvfb (scripts/setup installs it)\n");
        return 1;
    }
    qputenv("DISPLAY", QByteArray::fromStdString(server.display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The window draws no OpenGL. Without this, Qt's GLX integration opens Mesa's software
    // driver, which keeps an allocation until the program ends, where it is unloaded first and
    // the leak check can no longer tell whose the allocation was.
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
