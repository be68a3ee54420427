// mirel-rtsp-peer: an RTSP server for the play engine's suites, over GStreamer's RTSP server. It
// binds 127.0.0.1 on an ephemeral port, prints "port N" once it listens, and serves
//   /clip  an MP4 file's H.264 video (payload type 96) and AAC audio (mpeg4-generic, 97),
//   /amr   an AMR-NB file (97), when --amr names one,
//   /amrclip  a 3GP file's H.264 video (96) and AMR-NB audio (97), when --amrclip names one.
// With --udp the media are offered over UDP only, so that a client that asks for interleaved
// transport first is refused and falls back. The queues are unbounded: a paused pipeline with
// bounded ones never prerolls again after the flushing seek of a PLAY with a Range. It prints "teardown" when
// a client asks for TEARDOWN and "closed" when a client's connection ends.
//
//   mirel-rtsp-peer --clip FILE.mp4 [--amr FILE.amr] [--amrclip FILE.3gp] [--udp]
#include <gst/gst.h>
#include <gst/rtsp-server/rtsp-server.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void Say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void OnTeardown(GstRTSPClient*, GstRTSPContext*, gpointer)
{
    Say("teardown");
}

void OnClosed(GstRTSPClient*, gpointer)
{
    Say("closed");
}

void OnClient(GstRTSPServer*, GstRTSPClient* client, gpointer)
{
    g_signal_connect(client, "teardown-request", G_CALLBACK(OnTeardown), nullptr);
    g_signal_connect(client, "closed", G_CALLBACK(OnClosed), nullptr);
}

void Mount(GstRTSPMountPoints* mounts, const char* path, const std::string& launch, bool udpOnly)
{
    GstRTSPMediaFactory* factory = gst_rtsp_media_factory_new();
    gst_rtsp_media_factory_set_launch(factory, launch.c_str());
    if (udpOnly)
        gst_rtsp_media_factory_set_protocols(factory, GST_RTSP_LOWER_TRANS_UDP);
    gst_rtsp_mount_points_add_factory(mounts, path, factory);
}

// The launch line quotes a file name; one with a double quote is refused.
bool Quotable(const char* path)
{
    return path && !std::strchr(path, '"');
}

}  // namespace

int main(int argc, char** argv)
{
    gst_init(&argc, &argv);
    const char* clip = nullptr;
    const char* amr = nullptr;
    const char* amrClip = nullptr;
    bool udpOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--clip") == 0 && i + 1 < argc)
            clip = argv[++i];
        else if (std::strcmp(argv[i], "--amr") == 0 && i + 1 < argc)
            amr = argv[++i];
        else if (std::strcmp(argv[i], "--amrclip") == 0 && i + 1 < argc)
            amrClip = argv[++i];
        else if (std::strcmp(argv[i], "--udp") == 0)
            udpOnly = true;
    }
    if (!Quotable(clip) || (amr && !Quotable(amr)) || (amrClip && !Quotable(amrClip))) {
        std::fprintf(
            stderr, "usage: mirel-rtsp-peer --clip FILE.mp4 [--amr FILE.amr] [--amrclip FILE.3gp] [--udp]\n");
        return 2;
    }
    GstRTSPServer* server = gst_rtsp_server_new();
    gst_rtsp_server_set_address(server, "127.0.0.1");
    gst_rtsp_server_set_service(server, "0");
    GstRTSPMountPoints* mounts = gst_rtsp_server_get_mount_points(server);
    Mount(mounts, "/clip",
          std::string("( filesrc location=\"") + clip +
              "\" ! qtdemux name=d d.video_0 ! queue max-size-time=0 max-size-buffers=0 max-size-bytes=0 ! "
              "h264parse ! rtph264pay name=pay0 pt=96 "
              "d.audio_0 ! queue max-size-time=0 max-size-buffers=0 max-size-bytes=0 ! aacparse ! rtpmp4gpay "
              "name=pay1 pt=97 )",
          udpOnly);
    if (amr)
        Mount(mounts, "/amr",
              std::string("( filesrc location=\"") + amr + "\" ! amrparse ! rtpamrpay name=pay0 pt=97 )",
              udpOnly);
    if (amrClip)
        Mount(
            mounts, "/amrclip",
            std::string("( filesrc location=\"") + amrClip +
                "\" ! qtdemux name=d d.video_0 ! queue max-size-time=0 max-size-buffers=0 max-size-bytes=0 ! "
                "h264parse ! rtph264pay name=pay0 pt=96 "
                "d.audio_0 ! queue max-size-time=0 max-size-buffers=0 max-size-bytes=0 ! rtpamrpay name=pay1 "
                "pt=97 )",
            udpOnly);
    g_object_unref(mounts);
    g_signal_connect(server, "client-connected", G_CALLBACK(OnClient), nullptr);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    if (gst_rtsp_server_attach(server, nullptr) == 0) {
        std::fprintf(stderr, "mirel-rtsp-peer: cannot listen\n");
        return 1;
    }
    const std::string port = "port " + std::to_string(gst_rtsp_server_get_bound_port(server));
    Say(port.c_str());
    g_main_loop_run(loop);
    return 0;
}
