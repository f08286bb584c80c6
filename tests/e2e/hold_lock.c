/* hold_lock SECONDS FILE...: takes the write lock on each FILE the way apt and
 * dpkg take theirs (a POSIX record lock over the whole file), waiting while
 * another process holds one, prints "locked" once it holds them all, and keeps
 * them for SECONDS seconds. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: hold_lock SECONDS FILE...\n");
    return 2;
  }
  for (int i = 2; i < argc; i++) {
    int fd = open(argv[i], O_RDWR | O_CREAT, 0640);
    if (fd < 0) {
      perror(argv[i]);
      return 1;
    }
    struct flock lock;
    memset(&lock, 0, sizeof lock);
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd, F_SETLKW, &lock) != 0) {
      perror(argv[i]);
      return 1;
    }
  }
  printf("locked\n");
  fflush(stdout);
  sleep((unsigned)atoi(argv[1]));
  return 0;
}
