/* The floor: a bare WebKitGTK window showing a blank page, with raw script message handlers. */
#include <stdio.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

/* Prints the posted value as one line. Flushing at once matters when standard output is a pipe,
   where the line would otherwise wait in the buffer. The string from jsc_value_to_string belongs
   to the caller, hence g_free. */
static void on_report(WebKitUserContentManager* manager,
                      WebKitJavascriptResult* result,
                      gpointer data) {
  (void)manager;
  (void)data;
  char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  printf("%s\n", text);
  fflush(stdout);
  g_free(text);
}

static gboolean on_echo(WebKitUserContentManager* manager,
                        JSCValue* message,
                        WebKitScriptMessageReply* reply,
                        gpointer data) {
  (void)manager;
  (void)data;
  /* The answer must be created in the context the message came from. The reply keeps its own
     reference, so this one is dropped right after. */
  JSCValue* answer = jsc_value_new_string(jsc_value_get_context(message), "0.6.14");
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  /* TRUE tells WebKit that the message was handled here. */
  return TRUE;
}

int main(int argc, char** argv) {
  gchar* page = NULL;
  /* The page is read before gtk_init, so a missing argument or unreadable file ends with 2 without
     needing a display. */
  if (argc < 2 || !g_file_get_contents(argv[1], &page, NULL, NULL)) {
    fprintf(stderr, "usage: bare-webview PAGE.html\n");
    return 2;
  }
  gtk_init(&argc, &argv);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "report");
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "echo", NULL);
  g_signal_connect(content, "script-message-received::report", G_CALLBACK(on_report), NULL);
  g_signal_connect(content, "script-message-with-reply-received::echo", G_CALLBACK(on_echo), NULL);
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  /* The base address gives the page an HTTP origin, although its text comes from the local file. */
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page, "http://localhost/");
  gtk_widget_show_all(window);
  gtk_main();
  g_free(page);
  return 0;
}
