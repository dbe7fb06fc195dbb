// Stands in for the program in the restart helper's tests.
// With QZR07_STANDIN_WAIT set it is an old instance: it runs until its
// standard input closes. Otherwise it is the restarted program: it writes how
// it was started to "started.txt" in its own folder and ends.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char**)
{
    if (std::getenv("QZR07_STANDIN_WAIT")) {
        char c;
        while (read(0, &c, 1) > 0) {
        }
        return 0;
    }
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return 1;
    self[length] = 0;
    const std::string path(self);
    const std::string folder = path.substr(0, path.rfind('/'));
    const std::string marker = folder + "/started.txt";
    // Written aside and renamed so that the test never reads half a file.
    FILE* file = std::fopen((marker + ".part").c_str(), "w");
    if (!file)
        return 1;
    std::fprintf(file, "%s\n%d\n%s\n", self, argc - 1,
                 std::getenv("QZR07_RESTART_AFTER_PID") ? "id given" : "no id");
    std::fclose(file);
    return std::rename((marker + ".part").c_str(), marker.c_str()) == 0 ? 0 : 1;
}
