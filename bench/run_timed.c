/* Runs one program and appends "wall_ms cpu_ms peak_kb" for it to a file:
 * wall from a monotonic clock, CPU (user + system) and peak resident memory
 * from the child's own resource use, to the microsecond (/usr/bin/time
 * rounds to ten milliseconds, more than a whole serial slip costs). The
 * program's output goes to /dev/null; its exit code is passed on. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double ms(struct timeval t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; }

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: run_timed OUT-FILE PROGRAM [ARG...]\n");
        return 2;
    }
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = fork();
    if (pid < 0) return 2;
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    struct rusage use;
    if (wait4(pid, &status, 0, &use) < 0) return 2;
    clock_gettime(CLOCK_MONOTONIC, &end);
    FILE* out = fopen(argv[1], "a");
    if (!out) return 2;
    double wall = (end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6;
    fprintf(out, "%.2f %.2f %ld\n", wall, ms(use.ru_utime) + ms(use.ru_stime), use.ru_maxrss);
    fclose(out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
