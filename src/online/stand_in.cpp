// Takes the place of netplay and the online services until they are built: none of them starts.
#include "netplay/netplay.h"

bool netplay_driver_ctl(kesta_netplay_ctl_state, void *)
{
    return false;
}
bool init_netplay()
{
    return false;
}
void deinit_netplay() {}
void netplay_flip_users() {}
void video_frame_net(const void *, unsigned, unsigned, size_t) {}
void audio_sample_net(int16_t, int16_t) {}
size_t audio_sample_batch_net(const int16_t *, size_t frames)
{
    return frames;
}
int16_t input_state_net(unsigned, unsigned, unsigned, unsigned)
{
    return 0;
}
int16_t input_state_spectate(unsigned, unsigned, unsigned, unsigned)
{
    return 0;
}
int16_t input_state_spectate_client(unsigned, unsigned, unsigned, unsigned)
{
    return 0;
}
