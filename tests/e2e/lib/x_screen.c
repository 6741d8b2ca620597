// Real input and real pixels for the end-to-end tests, on the X display in
// DISPLAY: what the web view's automation cannot give (a click that counts
// as the user's, and the window as drawn, also while the page's process is
// being replaced).
//   x_screen move X Y      moves the pointer to X,Y of the screen
//   x_screen click X Y     moves there and clicks the primary button
//   x_screen grab FILE     writes the whole screen to FILE as a binary PPM
//   x_screen cursor        prints the serial of the pointer's current shape
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int grab(Display* display, const char* path) {
    Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) return 1;
    FILE* out = fopen(path, "wb");
    if (!out) {
        XDestroyImage(image);
        return 1;
    }
    fprintf(out, "P6\n%d %d\n255\n", attributes.width, attributes.height);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            unsigned char rgb[3] = {(pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff};
            fwrite(rgb, 1, 3, out);
        }
    int failed = fclose(out) != 0;
    XDestroyImage(image);
    return failed;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: x_screen move|click X Y | grab FILE | cursor\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "x_screen: cannot open the display\n");
        return 1;
    }
    int status = 0;
    if (argc == 3 && strcmp(argv[1], "grab") == 0) {
        status = grab(display, argv[2]);
    } else if (argc == 2 && strcmp(argv[1], "cursor") == 0) {
        XFixesCursorImage* cursor = XFixesGetCursorImage(display);
        if (cursor) {
            printf("%lu\n", cursor->cursor_serial);
            XFree(cursor);
        } else {
            status = 1;
        }
    } else if (argc == 4 && (strcmp(argv[1], "move") == 0 || strcmp(argv[1], "click") == 0)) {
        XTestFakeMotionEvent(display, DefaultScreen(display), atoi(argv[2]), atoi(argv[3]), 0);
        if (strcmp(argv[1], "click") == 0) {
            XTestFakeButtonEvent(display, 1, True, 0);
            XTestFakeButtonEvent(display, 1, False, 0);
        }
        XSync(display, False);
    } else {
        status = 2;
    }
    XCloseDisplay(display);
    return status;
}
