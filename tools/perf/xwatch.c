// Watches the root window of $DISPLAY through MIT-SHM, so that what a program shows can be timed
// to a millisecond or two without a screenshot program's own start-up in the way.
//
//   xwatch startup TIMEOUT_S FIRST.ppm
//       prints "ready", then reads "PID T0" from standard input (T0: the launch, in seconds of
//       CLOCK_MONOTONIC, the clock of Python's time.monotonic). Polls every ~1 ms for the first
//       viewable top-level window and for the first screen that is not one colour (first
//       content), which it saves. At first content it reads the CPU time and resident memory of
//       PID. Prints one JSON object, times from T0.
//   xwatch press PID OUT.ppm TIMEOUT_S SETTLE_MS HOLD_MS
//       presses mouse button 1 where the pointer is, through XTest (the request xdotool sends),
//       holds it HOLD_MS and releases it; the release is time 0. Polls from the press on until
//       a new screen shows (a share of the pixels, XWATCH_NEWSCREEN, default 0.2, differs from
//       the screen before the press) and then until the screen has not changed for SETTLE_MS,
//       or TIMEOUT_S after the release. Prints one JSON object: times, changes seen, CPU of PID.
//       XWATCH_KEEP=PREFIX saves the first changes as PREFIX_N_up.ppm / PREFIX_N_down.ppm.
//   xwatch observe PID SECONDS INTERVAL_MS
//       for SECONDS, polls every INTERVAL_MS: counts screen changes and the CPU share of PID.
//
// CPU is read two ways: the sum of the scheduler's run time over the live threads
// (/proc/PID/task/*/schedstat, nanoseconds, but threads that have exited are missing) and
// utime + stime of the whole process (/proc/PID/stat, exited threads included, in clock ticks).
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>
#include <unistd.h>

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

static double cpu_sched(int pid) {
    char path[256];
    snprintf(path, sizeof path, "/proc/%d/task", pid);
    DIR *d = opendir(path);
    if (!d) return -1;
    double total = 0;
    struct dirent *e;
    while ((e = readdir(d))) {
        if (e->d_name[0] == '.') continue;
        char p2[512];
        snprintf(p2, sizeof p2, "/proc/%d/task/%s/schedstat", pid, e->d_name);
        FILE *f = fopen(p2, "r");
        if (!f) continue;
        unsigned long long run = 0;
        if (fscanf(f, "%llu", &run) == 1) total += (double)run;
        fclose(f);
    }
    closedir(d);
    return total * 1e-9;
}

static double cpu_ticks(int pid) {
    char path[64], buf[4096];
    snprintf(path, sizeof path, "/proc/%d/stat", pid);
    FILE *f = fopen(path, "r");
    if (!f) return -1;
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = 0;
    // The command name may hold blanks and parentheses: the fields start after the last ')'.
    char *p = strrchr(buf, ')');
    if (!p) return -1;
    p += 2;
    unsigned long long ut = 0, st = 0;
    int field = 3;
    char *tok = strtok(p, " ");
    while (tok) {
        if (field == 14) ut = strtoull(tok, 0, 10);
        if (field == 15) {
            st = strtoull(tok, 0, 10);
            break;
        }
        tok = strtok(0, " ");
        field++;
    }
    return (double)(ut + st) / sysconf(_SC_CLK_TCK);
}

// A field of /proc/PID/status in kB, or -1.
static long status_kb(int pid, const char *key) {
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/status", pid);
    FILE *f = fopen(path, "r");
    if (!f) return -1;
    size_t klen = strlen(key);
    long v = -1;
    while (fgets(line, sizeof line, f))
        if (strncmp(line, key, klen) == 0 && line[klen] == ':') {
            v = atol(line + klen + 1);
            break;
        }
    fclose(f);
    return v;
}

static Display *dpy;
static XImage *img;
static XShmSegmentInfo shm;
static size_t nbytes;

static void grab(void) { XShmGetImage(dpy, DefaultRootWindow(dpy), img, 0, 0, AllPlanes); }

static unsigned int pixel(const unsigned char *px, int x, int y) {
    return *(const unsigned int *)(px + (size_t)y * img->bytes_per_line + (size_t)x * 4) & 0xffffff;
}

static void save_ppm(const char *path, const unsigned char *px) {
    FILE *f = fopen(path, "wb");
    if (!f) return;
    fprintf(f, "P6\n%d %d\n255\n", img->width, img->height);
    for (int y = 0; y < img->height; y++)
        for (int x = 0; x < img->width; x++) {
            unsigned int v = pixel(px, x, y);
            unsigned char rgb[3] = {(v >> 16) & 255, (v >> 8) & 255, v & 255};
            fwrite(rgb, 1, 3, f);
        }
    fclose(f);
}

static int uniform(const unsigned char *px) {
    const unsigned int first = pixel(px, 0, 0);
    for (int y = 0; y < img->height; y++)
        for (int x = 0; x < img->width; x++)
            if (pixel(px, x, y) != first) return 0;
    return 1;
}

static double share_differing(const unsigned char *a, const unsigned char *b) {
    long diff = 0;
    for (int y = 0; y < img->height; y++)
        for (int x = 0; x < img->width; x++) diff += pixel(a, x, y) != pixel(b, x, y);
    return (double)diff / ((double)img->width * img->height);
}

// A window may go between listing it and asking about it (SDL opens and closes probe windows
// while it starts); Xlib's default handler would end the watch on the error that gives.
static int ignore_x_error(Display *d, XErrorEvent *e) {
    (void)d;
    (void)e;
    return 0;
}

// With no window manager the programs' windows are children of the root.
static int viewable_window(void) {
    Window root, parent, *kids = 0;
    unsigned int n = 0;
    int found = 0;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &kids, &n)) return 0;
    for (unsigned int i = 0; i < n && !found; i++) {
        XWindowAttributes a;
        if (XGetWindowAttributes(dpy, kids[i], &a) && a.map_state == IsViewable && a.class == InputOutput)
            found = 1;
    }
    if (kids) XFree(kids);
    return found;
}

static void sleep_ms(double ms) {
    struct timespec t = {(time_t)(ms / 1000), (long)((ms - 1000 * (long)(ms / 1000)) * 1e6)};
    nanosleep(&t, 0);
}

static int startup(double timeout, const char *out) {
    printf("ready\n");
    fflush(stdout);
    int pid = 0;
    double t0 = 0;
    if (scanf("%d %lf", &pid, &t0) != 2) return 2;
    double twin = -1, tcontent = -1, ticks = -1, sched = -1;
    long rss = -1;
    int polls = 0;
    while (now() - t0 < timeout) {
        if (twin < 0 && viewable_window()) twin = now() - t0;
        grab();
        polls++;
        if (!uniform((unsigned char *)img->data)) {
            tcontent = now() - t0;
            ticks = cpu_ticks(pid);
            sched = cpu_sched(pid);
            rss = status_kb(pid, "VmRSS");
            if (twin < 0 && viewable_window()) twin = tcontent;
            break;
        }
        sleep_ms(1);
    }
    if (tcontent >= 0) save_ppm(out, (unsigned char *)img->data);
    printf("{\"window_s\": %.4f, \"content_s\": %.4f, \"cpu_ticks_to_content_s\": %.2f, "
           "\"cpu_sched_to_content_s\": %.4f, \"rss_kb_at_content\": %ld, \"polls\": %d}\n",
           twin, tcontent, ticks, sched, rss, polls);
    return tcontent >= 0 ? 0 : 1;
}

static int press(int pid, const char *out, double timeout, double settle, double hold) {
    unsigned char *base = malloc(nbytes), *prev = malloc(nbytes);
    grab();
    memcpy(prev, img->data, nbytes);
    memcpy(base, img->data, nbytes);
    const double frac_min = getenv("XWATCH_NEWSCREEN") ? atof(getenv("XWATCH_NEWSCREEN")) : 0.2;
    const char *keep = getenv("XWATCH_KEEP");
    double anew = 0, snew = 0, knew = 0, fracnew = 0;
    int have_new = 0;
    char log[2048] = "";
    const double s0 = cpu_sched(pid);
    const double tdown = now();
    XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
    XSync(dpy, False);
    // Absolute times until the end; reported from the release t0.
    double afirst = 0, alast = 0, t0 = 0, sup = 0, kup = 0, aup1 = 0;
    int changes = 0, polls = 0, up = 0, changes_before_up = 0, changes_after_up = 0;
    for (;;) {
        if (!up && now() - tdown >= hold) {
            sup = cpu_sched(pid);
            kup = cpu_ticks(pid);
            XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
            XSync(dpy, False);
            t0 = now();
            up = 1;
        }
        if (up && now() - t0 > timeout) break;
        if (up && have_new && now() - alast > settle) break;
        grab();
        polls++;
        const double ag = now();
        if (memcmp(img->data, prev, nbytes) != 0) {
            const double sc = cpu_sched(pid), kc = cpu_ticks(pid);
            memcpy(prev, img->data, nbytes);
            if (!changes) afirst = ag;
            changes++;
            if (!up)
                changes_before_up++;
            else if (!changes_after_up++)
                aup1 = ag;
            const double frac = share_differing((unsigned char *)img->data, base);
            if (up && !have_new && frac >= frac_min) {
                have_new = 1;
                anew = ag;
                snew = sc;
                knew = kc;
                fracnew = frac;
            }
            if (changes <= 10) {
                char e[64];
                snprintf(e, sizeof e, "%s[%.4f, %.3f]", changes > 1 ? ", " : "", ag - (up ? t0 : tdown + hold), frac);
                strncat(log, e, sizeof log - strlen(log) - 1);
            }
            alast = ag;
            if (keep && changes <= 8) {
                char kp[512];
                snprintf(kp, sizeof kp, "%s_%d_%s.ppm", keep, changes, up ? "up" : "down");
                save_ppm(kp, (unsigned char *)img->data);
            }
        }
        sleep_ms(1);
    }
    const double tend = now() - t0;
    const double send = cpu_sched(pid), kend = cpu_ticks(pid);
    save_ppm(out, (unsigned char *)img->data);
    printf("{\"hold_s\": %.4f, \"first_change_s\": %.4f, \"last_change_s\": %.4f, \"changes\": %d, "
           "\"changes_before_release\": %d, \"changes_after_release\": %d, \"first_change_after_release_s\": %.4f, "
           "\"polls\": %d, \"new_screen_s\": %.4f, \"new_screen_frac\": %.3f, "
           "\"cpu_sched_down_to_up_s\": %.4f, \"cpu_sched_to_new_screen_s\": %.4f, \"cpu_ticks_to_new_screen_s\": %.2f, "
           "\"cpu_sched_to_end_s\": %.4f, \"cpu_ticks_to_end_s\": %.2f, \"watch_end_s\": %.3f, \"changes_t_frac\": [%s]}\n",
           t0 - tdown, changes ? afirst - t0 : -1, changes ? alast - t0 : -1, changes, changes_before_up,
           changes_after_up, changes_after_up ? aup1 - t0 : -1, polls, have_new ? anew - t0 : -1, fracnew, sup - s0,
           have_new ? snew - sup : -1, have_new ? knew - kup : -1, send - sup, kend - kup, tend, log);
    return have_new ? 0 : 1;
}

static int observe(int pid, double secs, double interval) {
    unsigned char *prev = malloc(nbytes);
    grab();
    memcpy(prev, img->data, nbytes);
    const double s0 = cpu_sched(pid), k0 = cpu_ticks(pid), t0 = now();
    int changes = 0, polls = 0;
    double tlastchange = -1;
    while (now() - t0 < secs) {
        sleep_ms(interval);
        grab();
        polls++;
        if (memcmp(img->data, prev, nbytes) != 0) {
            memcpy(prev, img->data, nbytes);
            changes++;
            tlastchange = now() - t0;
        }
    }
    const double el = now() - t0;
    const double s1 = cpu_sched(pid), k1 = cpu_ticks(pid);
    printf("{\"seconds\": %.3f, \"changes\": %d, \"polls\": %d, \"last_change_s\": %.3f, "
           "\"cpu_pct_sched\": %.3f, \"cpu_pct_ticks\": %.3f, \"rss_kb\": %ld}\n",
           el, changes, polls, tlastchange, 100 * (s1 - s0) / el, 100 * (k1 - k0) / el, status_kb(pid, "VmRSS"));
    return 0;
}

int main(int argc, char **argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: xwatch startup|press|observe ...\n");
        return 2;
    }
    dpy = XOpenDisplay(0);
    if (!dpy) {
        fprintf(stderr, "xwatch: no display\n");
        return 2;
    }
    XSetErrorHandler(ignore_x_error);
    const int scr = DefaultScreen(dpy);
    const int w = DisplayWidth(dpy, scr), h = DisplayHeight(dpy, scr);
    img = XShmCreateImage(dpy, DefaultVisual(dpy, scr), DefaultDepth(dpy, scr), ZPixmap, 0, &shm, w, h);
    if (!img || img->bits_per_pixel != 32) {
        fprintf(stderr, "xwatch: needs a 24-bit screen with MIT-SHM\n");
        return 2;
    }
    nbytes = (size_t)img->bytes_per_line * img->height;
    shm.shmid = shmget(IPC_PRIVATE, nbytes, IPC_CREAT | 0600);
    shm.shmaddr = img->data = shmat(shm.shmid, 0, 0);
    shm.readOnly = False;
    XShmAttach(dpy, &shm);
    XSync(dpy, False);
    // Marked for removal now, so that the segment goes with the process however it ends.
    shmctl(shm.shmid, IPC_RMID, 0);

    if (strcmp(argv[1], "startup") == 0 && argc >= 4) return startup(atof(argv[2]), argv[3]);
    if (strcmp(argv[1], "press") == 0 && argc >= 7)
        return press(atoi(argv[2]), argv[3], atof(argv[4]), atof(argv[5]) / 1000.0, atof(argv[6]) / 1000.0);
    if (strcmp(argv[1], "observe") == 0 && argc >= 5) return observe(atoi(argv[2]), atof(argv[3]), atof(argv[4]));
    fprintf(stderr, "xwatch: unknown mode or too few words\n");
    return 2;
}
