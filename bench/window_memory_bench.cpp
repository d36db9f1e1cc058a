// The game's own share of a window's memory: the peak resident size of `familyday` in a
// window (the menu, and levels played by the machine player) less that of the bare OpenGL
// window, both run here one after the other (goal: a share of 50 MB at most). Needs a
// display (Xvfb will do); with FD_MEMORY_SOUND=1 both run with SDL's dummy sound device, so
// that the music's synthesizer and the effects are counted as a player with speakers has
// them. A run that fails or is killed stops the figure with its reason, and prints none.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Peak {
    double mb = 0;
    std::string failure;  // empty when the run exited with status 0
    std::string output;   // what it printed
};

// Runs `args` with its output in a file of the data folder; its peak resident size.
Peak peak_of(std::vector<std::string> args, const std::string& dir, bool sound) {
    Peak p;
    const std::string out = dir + "/output.txt";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("SDL_AUDIODRIVER=", 0) != 0) env.emplace_back(*e);
    if (sound) env.emplace_back("SDL_AUDIODRIVER=dummy");
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    for (std::string& e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        p.failure = args[0] + " did not start";
        return p;
    }
    int status = 0;
    struct rusage use {};
    if (wait4(pid, &status, 0, &use) != pid) {
        p.failure = args[0] + ": lost track of the run";
        return p;
    }
    p.mb = double(use.ru_maxrss) / 1024;  // kB
    std::ifstream in(out);
    std::string line, last;
    while (std::getline(in, line)) {
        p.output += line + "\n";
        if (!line.empty()) last = line;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        p.failure = args[0] + (WIFEXITED(status) ? " exited with status " + std::to_string(WEXITSTATUS(status))
                                                 : " was killed by signal " + std::to_string(WTERMSIG(status))) +
                    (last.empty() ? "" : ": " + last);
    }
    return p;
}

// state.range(0): -1 the main menu (twelve seconds of it), else the level the machine player plays.
void BM_WindowMemory(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs a display: run it under Xvfb (DISPLAY=:N)");
        return;
    }
    const char* sound_env = std::getenv("FD_MEMORY_SOUND");
    const bool sound = sound_env && std::string(sound_env) == "1";
    const int level = int(state.range(0));
    char tmpl[] = "/tmp/fd-memory-XXXXXX";
    if (!mkdtemp(tmpl)) {
        state.SkipWithError("no data folder for the run");
        return;
    }
    const std::string dir = tmpl;
    // Past the privacy gate, as a player who has started the game before.
    std::filesystem::create_directory(dir + "/data");
    std::ofstream(dir + "/data/prefs.txt") << "PrivacyPolicy = 1\nadsConsentAnswer = 1\n";
    Peak bare, game;
    for (auto _ : state) {
        bare = peak_of({FD_BARE_WINDOW_BINARY}, dir, sound);
        std::vector<std::string> args{FD_GAME_BINARY, "--data-dir", dir + "/data"};
        if (level < 0) args.insert(args.end(), {"--seconds", "12"});
        else args.insert(args.end(), {"--autoplay", std::to_string(level)});
        if (bare.failure.empty()) game = peak_of(args, dir, sound);
        // A game that found no window plays on headless: its figure would not be a window's.
        if (game.failure.empty() && game.output.find("running headless") != std::string::npos)
            game.failure = "the game opened no window and ran headless";
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    const std::string& failure = !bare.failure.empty() ? bare.failure : game.failure;
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    state.counters["game_MB"] = game.mb;
    state.counters["bare_MB"] = bare.mb;
    state.counters["share_MB"] = game.mb - bare.mb;
    state.counters["x_bare"] = game.mb / bare.mb;
    state.SetLabel(std::string(level < 0 ? "menu" : "level " + std::to_string(level)) + (sound ? ", with sound" : ""));
}
BENCHMARK(BM_WindowMemory)->Arg(-1)->Arg(0)->Arg(3)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
