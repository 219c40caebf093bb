/* A Weston module for the Wayland tests: Weston's headless backend has no
 * input devices, and SDL2 (2.26) does not start its Wayland driver on a
 * compositor without a seat. This module adds a seat with a pointer and a
 * keyboard and takes commands, one a line, from the FIFO named by
 * PIXO_WESTON_CONTROL:
 *   move X Y             the pointer to (X, Y) of the first application
 *                        window (an xdg top-level), in its pixels
 *   button CODE 1|0      a press (1) or release (0) of a Linux button code
 *                        (BTN_LEFT is 272)
 *   key CODE 1|0         a press or release of a Linux key code (Escape 1)
 *   close                asks the application window to close, as its close
 *                        button would
 *   shot PATH            the window's pixels as a binary PPM at PATH (written
 *                        beside it and renamed, so a reader never sees half
 *                        a file); an empty file when there is no window yet
 * Commands about the window are ignored while there is none. Each command
 * is carried out on the compositor's thread, in the order given.
 * Load it with weston --modules=/path/to/pixo_weston_seat.so. */
#include <libweston/libweston.h>
#include <libweston-desktop/libweston-desktop.h>
#include <weston/weston.h>

#include <wayland-server.h>

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

/* Exported by libweston-10 but declared in its internal headers (backend.h
 * and libweston-internal.h), which are not installed. */
struct xkb_keymap;
void weston_seat_init(struct weston_seat *seat, struct weston_compositor *ec, const char *seat_name);
int weston_seat_init_pointer(struct weston_seat *seat);
int weston_seat_init_keyboard(struct weston_seat *seat, struct xkb_keymap *keymap);
void notify_motion_absolute(struct weston_seat *seat, const struct timespec *time, double x, double y);
void notify_button(struct weston_seat *seat, const struct timespec *time, int32_t button,
		   enum wl_pointer_button_state state);
void notify_key(struct weston_seat *seat, const struct timespec *time, uint32_t key,
		enum wl_keyboard_key_state state, enum weston_key_state_update update_state);
void notify_pointer_frame(struct weston_seat *seat);

struct control {
	struct weston_compositor *compositor;
	struct weston_seat seat;
	int fd;
	char line[4096];
	size_t used;
};

static struct weston_view *
application_view(struct weston_compositor *compositor)
{
	struct weston_view *view;
	wl_list_for_each(view, &compositor->view_list, link) {
		if (weston_surface_is_desktop_surface(view->surface) && view->surface->width > 0)
			return view;
	}
	return NULL;
}

static void
write_shot(struct weston_compositor *compositor, const char *path)
{
	struct weston_view *view = application_view(compositor);
	char partial[4200];
	snprintf(partial, sizeof partial, "%s.partial", path);
	FILE *f = fopen(partial, "wb");
	if (!f) {
		weston_log("pixo seat: cannot write %s: %s\n", partial, strerror(errno));
		return;
	}
	if (view) {
		const int w = view->surface->width, h = view->surface->height;
		const size_t size = (size_t)w * h * 4;
		unsigned char *rgba = malloc(size);
		if (rgba && weston_surface_copy_content(view->surface, rgba, size, 0, 0, w, h) == 0) {
			fprintf(f, "P6\n%d %d\n255\n", w, h);
			for (size_t i = 0; i < size; i += 4)
				fwrite(rgba + i, 1, 3, f);
		}
		free(rgba);
	}
	fclose(f);
	rename(partial, path);
}

static void
run_command(struct control *c, char *line)
{
	struct timespec now;
	weston_compositor_get_time(&now);
	struct weston_view *view = application_view(c->compositor);
	char word[16] = "";
	double x, y;
	int code, pressed, n = 0;
	if (sscanf(line, "%15s %n", word, &n) != 1)
		return;
	const char *rest = line + n;
	if (strcmp(word, "move") == 0 && view && sscanf(rest, "%lf %lf", &x, &y) == 2) {
		float gx, gy;
		weston_view_to_global_float(view, (float)x + 0.5f, (float)y + 0.5f, &gx, &gy);
		notify_motion_absolute(&c->seat, &now, gx, gy);
		notify_pointer_frame(&c->seat);
	} else if (strcmp(word, "button") == 0 && sscanf(rest, "%d %d", &code, &pressed) == 2) {
		notify_button(&c->seat, &now, code,
			      pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
		notify_pointer_frame(&c->seat);
	} else if (strcmp(word, "key") == 0 && sscanf(rest, "%d %d", &code, &pressed) == 2) {
		notify_key(&c->seat, &now, (uint32_t)code,
			   pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED,
			   STATE_UPDATE_AUTOMATIC);
	} else if (strcmp(word, "close") == 0 && view) {
		weston_desktop_surface_close(weston_surface_get_desktop_surface(view->surface));
	} else if (strcmp(word, "shot") == 0 && *rest) {
		char path[4096];
		snprintf(path, sizeof path, "%s", rest);
		path[strcspn(path, "\n")] = '\0';
		write_shot(c->compositor, path);
	} else {
		weston_log("pixo seat: command not carried out: %s\n", line);
	}
}

static int
control_readable(int fd, uint32_t mask, void *data)
{
	struct control *c = data;
	(void)mask;
	for (;;) {
		const ssize_t got = read(fd, c->line + c->used, sizeof c->line - 1 - c->used);
		if (got <= 0)
			break;
		c->used += (size_t)got;
		char *end;
		while ((end = memchr(c->line, '\n', c->used)) != NULL) {
			*end = '\0';
			run_command(c, c->line);
			const size_t taken = (size_t)(end - c->line) + 1;
			memmove(c->line, end + 1, c->used - taken);
			c->used -= taken;
		}
		if (c->used == sizeof c->line - 1)
			c->used = 0; /* a line too long for any command */
	}
	return 0;
}

WL_EXPORT int
wet_module_init(struct weston_compositor *compositor, int *argc, char *argv[])
{
	(void)argc;
	(void)argv;
	const char *path = getenv("PIXO_WESTON_CONTROL");
	if (!path) {
		weston_log("pixo seat: PIXO_WESTON_CONTROL names no FIFO\n");
		return -1;
	}
	struct control *c = calloc(1, sizeof *c);
	if (!c)
		return -1;
	c->compositor = compositor;
	/* Opened for writing too, so the FIFO never reads as ended between two
	 * writers. */
	c->fd = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
	if (c->fd < 0) {
		weston_log("pixo seat: cannot open %s: %s\n", path, strerror(errno));
		free(c);
		return -1;
	}
	weston_seat_init(&c->seat, compositor, "pixo-test");
	if (weston_seat_init_pointer(&c->seat) != 0 || weston_seat_init_keyboard(&c->seat, NULL) != 0) {
		weston_log("pixo seat: the seat's pointer or keyboard did not start\n");
		return -1;
	}
	struct wl_event_loop *loop = wl_display_get_event_loop(compositor->wl_display);
	wl_event_loop_add_fd(loop, c->fd, WL_EVENT_READABLE, control_readable, c);
	weston_log("pixo seat: ready, commands from %s\n", path);
	return 0;
}
