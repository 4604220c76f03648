/* The floor for the serial slip road: a C program that copies ready-made
 * ESC/POS bytes to the port's file, with nothing else to do. */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: write_bytes BYTES-FILE PORT-FILE\n");
        return 2;
    }
    char buf[65536];
    int in = open(argv[1], O_RDONLY);
    int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) return 1;
    ssize_t n;
    while ((n = read(in, buf, sizeof buf)) > 0)
        if (write(out, buf, (size_t)n) != n) return 1;
    return close(out) == 0 ? 0 : 1;
}
