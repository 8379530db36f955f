// A native Wayland application that drags one file: a maximized window that, pressed and
// moved, starts a drag offering text/uri-list with the URI given, for copy or move. It says on
// standard output when it is ready ("ready WIDTHxHEIGHT"), when the pointer enters it
// ("pointer X Y"), where it is pressed ("press X Y",
// in its window), when the drag begins ("begin"), when
// the compositor carries it over the window ("over", once a drag) and when it leaves ("left"),
// and
// when it ends ("end ACTION" with the action chosen, or "failed REASON"). It takes drops of
// URIs itself ("received URI"), so that a drag within it shows the compositor carries one.
//   drag_source URI
#include <gtk/gtk.h>
#include <stdio.h>

static const char* uri;
static gboolean over_said; // this drag's "over" was told

static const char* action_name(GdkDragAction action) {
  if (action & GDK_ACTION_MOVE) return "move";
  if (action & GDK_ACTION_COPY) return "copy";
  if (action & GDK_ACTION_LINK) return "link";
  return "none";
}

static void on_size(GtkWidget* widget, GdkRectangle* allocation, gpointer data) {
  (void)widget, (void)data;
  printf("ready %dx%d\n", allocation->width, allocation->height);
}

static void on_begin(GtkWidget* widget, GdkDragContext* context, gpointer data) {
  (void)widget, (void)context, (void)data;
  over_said = FALSE;
  puts("begin");
}

static void on_get(GtkWidget* widget, GdkDragContext* context, GtkSelectionData* selection,
                   guint info, guint time, gpointer data) {
  (void)widget, (void)context, (void)info, (void)time, (void)data;
  gchar* uris[] = {(gchar*)uri, NULL};
  gtk_selection_data_set_uris(selection, uris);
  puts("data");
}

static void on_received(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                        GtkSelectionData* selection, guint info, guint time, gpointer data) {
  (void)widget, (void)x, (void)y, (void)info, (void)data;
  gchar** uris = gtk_selection_data_get_uris(selection);
  printf("received %s\n", uris && uris[0] ? uris[0] : "");
  g_strfreev(uris);
  gtk_drag_finish(context, TRUE, FALSE, time);
}

static gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                          gpointer data) {
  (void)widget, (void)context, (void)x, (void)y, (void)time, (void)data;
  if (!over_said) puts("over");
  over_said = TRUE;
  return FALSE;
}

static void on_leave(GtkWidget* widget, GdkDragContext* context, guint time, gpointer data) {
  (void)widget, (void)context, (void)time, (void)data;
  puts("left");
}

static gboolean on_enter(GtkWidget* widget, GdkEventCrossing* event, gpointer data) {
  (void)widget, (void)data;
  printf("pointer %.0f %.0f\n", event->x_root, event->y_root);
  return FALSE;
}

static gboolean on_press(GtkWidget* widget, GdkEventButton* event, gpointer data) {
  (void)widget, (void)data;
  printf("press %.0f %.0f\n", event->x_root, event->y_root);
  return FALSE;
}

static gboolean on_failed(GtkWidget* widget, GdkDragContext* context, GtkDragResult result,
                          gpointer data) {
  (void)widget, (void)context, (void)data;
  static const char* reasons[] = {"success",         "no-target",   "user-cancelled",
                                  "timeout-expired", "grab-broken", "error"};
  printf("failed %s\n", result <= GTK_DRAG_RESULT_ERROR ? reasons[result] : "unknown");
  return TRUE;
}

static void on_end(GtkWidget* widget, GdkDragContext* context, gpointer data) {
  (void)widget, (void)data;
  printf("end %s\n", action_name(gdk_drag_context_get_selected_action(context)));
}

int main(int argc, char** argv) {
  setvbuf(stdout, NULL, _IOLBF, 0);
  gtk_init(&argc, &argv);
  if (argc != 2) {
    fprintf(stderr, "usage: drag_source URI\n");
    return 2;
  }
  uri = argv[1];
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "drag source");
  gtk_window_set_default_size(GTK_WINDOW(window), 640, 480);
  GtkWidget* area = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(window), area);
  GtkTargetEntry target = {"text/uri-list", 0, 0};
  gtk_drag_source_set(area, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY | GDK_ACTION_MOVE);
  gtk_drag_dest_set(area, GTK_DEST_DEFAULT_ALL, &target, 1, GDK_ACTION_COPY);
  g_signal_connect(area, "drag-data-received", G_CALLBACK(on_received), NULL);
  gtk_widget_add_events(area, GDK_ENTER_NOTIFY_MASK);
  g_signal_connect(area, "enter-notify-event", G_CALLBACK(on_enter), NULL);
  g_signal_connect(area, "button-press-event", G_CALLBACK(on_press), NULL);
  g_signal_connect(area, "drag-motion", G_CALLBACK(on_motion), NULL);
  g_signal_connect(area, "drag-leave", G_CALLBACK(on_leave), NULL);
  g_signal_connect(area, "size-allocate", G_CALLBACK(on_size), NULL);
  g_signal_connect(area, "drag-begin", G_CALLBACK(on_begin), NULL);
  g_signal_connect(area, "drag-data-get", G_CALLBACK(on_get), NULL);
  g_signal_connect(area, "drag-failed", G_CALLBACK(on_failed), NULL);
  g_signal_connect(area, "drag-end", G_CALLBACK(on_end), NULL);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_window_maximize(GTK_WINDOW(window));
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
