/*
 * Makes small clips by handing argument lists to ffmpeg through a fork-and-exec helper. The clip
 * functions take picture and sound from ffmpeg's built-in lavfi sources, so they need no input
 * files, and the helper waits for ffmpeg to exit before the path is returned.
 */
#include "support/video_fixtures.h"

#include <sys/wait.h>
#include <unistd.h>

namespace morvane::test {

bool runFfmpeg(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"ffmpeg", "-v", "error", "-nostdin", "-y"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // These pointers refer into the strings of `all`, which must stay unchanged until exec; the
    // null ends the list.
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        execvp(argv[0], argv.data());
        // Reached only when exec fails. _exit skips the exit handlers copied from the parent, and
        // status 127 makes the parent return false.
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::filesystem::path makeRedBlueClip(const std::filesystem::path& folder, const std::string& name) {
    const std::filesystem::path path = folder / name;
    runFfmpeg({"-f", "lavfi", "-i", "color=c=red:s=64x48:r=10:d=1", "-f", "lavfi", "-i",
               "color=c=blue:s=64x48:r=10:d=1", "-filter_complex", "[0][1]concat=n=2:v=1[v]", "-map", "[v]", "-c:v",
               "mpeg4", "-q:v", "2", "-g", "5", "-pix_fmt", "yuv420p", path.string()});
    return path;
}

std::filesystem::path makeToneClip(const std::filesystem::path& folder, const std::string& name) {
    const std::filesystem::path path = folder / name;
    // Gives 0.500000*sin(2*PI*440.000000*t). Below, it is passed twice with a bar between, one
    // expression per stereo channel.
    const std::string wave = std::to_string(kTonePeak) + "*sin(2*PI*" + std::to_string(kToneHz) + "*t)";
    runFfmpeg({"-f", "lavfi", "-i", "color=c=red:s=64x48:r=10:d=4", "-f", "lavfi", "-i",
               "aevalsrc=exprs=" + wave + "|" + wave + ":s=44100:d=4", "-c:v", "mpeg4", "-q:v", "2", "-g", "5",
               "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "128k", "-shortest", path.string()});
    return path;
}

}  // namespace morvane::test
