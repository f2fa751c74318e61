// The recording front, which hands the game's video and audio to a recorder.
//
// Its only driver is the null one, which never starts; there is no encoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum record_pix_format {
    RECORD_PIX_RGB565,
    RECORD_PIX_BGR24,
    RECORD_PIX_ARGB8888,
};

struct record_params {
    double fps = 0;
    double samplerate = 0;
    unsigned out_width = 0; ///< The size of the recorded picture.
    unsigned out_height = 0;
    unsigned fb_width = 0; ///< The largest frame that the recorder must accept.
    unsigned fb_height = 0;
    float aspect_ratio = 0;
    unsigned channels = 2;
    record_pix_format pix_fmt = RECORD_PIX_RGB565;
    std::string filename;
    std::string config; ///< The path of the recorder's own configuration; may be empty.
};

struct record_video_data {
    const void *data;
    unsigned width;
    unsigned height;
    int pitch;    ///< Bytes from one row to the one below; negative for a bottom-up picture.
    bool is_dupe; ///< The core repeated its previous frame.
};

struct record_audio_data {
    const int16_t *data; ///< Interleaved stereo.
    size_t frames;
};

struct record_driver_t {
    /// Returns the recorder's data, or null on failure.
    void *(*init)(const record_params *params);
    void (*free)(void *data);
    bool (*push_video)(void *data, const record_video_data *video);
    bool (*push_audio)(void *data, const record_audio_data *audio);
    bool (*finalize)(void *data);
    const char *ident;
};

extern const record_driver_t record_null;

/// The address of the switch that lets `recording_init` start a recording.
bool *recording_is_enabled();

/// Starts a recording of the running core with the first driver of the table, or with the given
/// one. False, with the reason in the log, when none starts.
bool recording_init();
bool recording_init(const record_driver_t &driver);

/// Finishes the running recording. False when none runs.
bool recording_deinit();

/// Records one frame, or the screen in its place for a GPU recording. `data` is null for a repeated
/// frame. Nothing happens unless a recording runs.
void recording_dump_frame(const void *data, unsigned width, unsigned height, size_t pitch);

/// Records `count` samples, half as many stereo frames. Nothing happens unless a recording runs.
void recording_push_audio(const int16_t *samples, size_t count);

/// The recorder's data: null unless a recording runs.
void *recording_driver_get_data_ptr();
void recording_driver_set_data_ptr(void *data);
void recording_driver_clear_data_ptr();

/// The table's entry and its ident at `index`; null past the end.
const record_driver_t *record_driver_find_handle(int index);
const char *record_driver_find_ident(int index);

/// All idents, joined by "|".
std::string config_get_record_driver_options();
