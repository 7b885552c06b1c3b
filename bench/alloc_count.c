/* Counts heap allocations of the program it is preloaded into. SIGUSR1
 * appends "ALLOCATIONS FREES" to the file named by $BENCH_ALLOC_OUT, so a
 * window of time can be measured from outside. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* The wrappers below forward to these glibc entry points, since calling malloc from inside the
   malloc defined here would recurse without end. */
extern void* __libc_malloc(size_t);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);
extern void* __libc_memalign(size_t, size_t);
extern void __libc_free(void*);

static unsigned long allocations, frees;
static int out = -1;

void* malloc(size_t n) {
  __atomic_add_fetch(&allocations, 1, __ATOMIC_RELAXED);
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  __atomic_add_fetch(&allocations, 1, __ATOMIC_RELAXED);
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  /* Counts as one allocation and no free even when the block moves, so the two totals do not
     subtract to the number of live blocks. */
  __atomic_add_fetch(&allocations, 1, __ATOMIC_RELAXED);
  return __libc_realloc(p, n);
}
void* memalign(size_t alignment, size_t n) {
  __atomic_add_fetch(&allocations, 1, __ATOMIC_RELAXED);
  return __libc_memalign(alignment, n);
}
void* aligned_alloc(size_t alignment, size_t n) {
  /* memalign does the counting; adding one here would count the call twice. */
  return memalign(alignment, n);
}
int posix_memalign(void** p, size_t alignment, size_t n) {
  *p = memalign(alignment, n);
  return *p ? 0 : 12;
}
void free(void* p) {
  /* Freeing NULL releases nothing, so it is not counted. */
  if (p) __atomic_add_fetch(&frees, 1, __ATOMIC_RELAXED);
  __libc_free(p);
}

static char* Decimal(char* end, unsigned long n) {
  /* Digits are stored backwards from end, so 507 goes in as 7, 0, 5. The test comes last so that
     zero still yields "0". */
  do {
    *--end = (char)('0' + n % 10);
    n /= 10;
  } while (n);
  return end;
}

static void Report(int signal) {
  (void)signal;
  /* Built by hand on the stack and sent with write, because a signal handler may interrupt malloc
     or stdio halfway. The line is filled from its end: newline, frees, space, allocations. */
  char text[64];
  char* end = text + sizeof text;
  *--end = '\n';
  end = Decimal(end, __atomic_load_n(&frees, __ATOMIC_RELAXED));
  *--end = ' ';
  end = Decimal(end, __atomic_load_n(&allocations, __ATOMIC_RELAXED));
  if (out >= 0) (void)!write(out, end, (size_t)(text + sizeof text - end));
}

__attribute__((constructor)) static void Start(void) {
  const char* path = getenv("BENCH_ALLOC_OUT");
  if (path == NULL) return;
  out = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = Report;
  /* Lets many interrupted system calls resume instead of failing with EINTR in the measured
     program. */
  action.sa_flags = SA_RESTART;
  sigaction(SIGUSR1, &action, NULL);
}
