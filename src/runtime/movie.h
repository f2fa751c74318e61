// Input movies: a state of the core, followed by the answer to every input query that the core
// made from there on, so that a run can be repeated exactly. Main thread only.
#pragma once

#include <string>
#include <string_view>

enum kesta_movie_type {
    KESTA_MOVIE_PLAYBACK,
    KESTA_MOVIE_RECORD,
};

// A request takes no argument and answers true unless its comment says otherwise.
enum bsv_ctl_state {
    BSV_MOVIE_CTL_NONE,         // false
    BSV_MOVIE_CTL_IS_INITED,    // whether a movie is open
    BSV_MOVIE_CTL_PLAYBACK_ON,  // whether one is being played
    BSV_MOVIE_CTL_PLAYBACK_OFF, // whether one is being recorded
    BSV_MOVIE_CTL_GET_INPUT,    // int16_t *: the next answer; false at the end
    BSV_MOVIE_CTL_SET_INPUT,    // int16_t *: appends an answer
    // What the next start of content is to do with the start path: set, clear, ask.
    BSV_MOVIE_CTL_SET_START_RECORDING,
    BSV_MOVIE_CTL_UNSET_START_RECORDING,
    BSV_MOVIE_CTL_START_RECORDING,
    BSV_MOVIE_CTL_SET_START_PLAYBACK,
    BSV_MOVIE_CTL_UNSET_START_PLAYBACK,
    BSV_MOVIE_CTL_START_PLAYBACK,
    BSV_MOVIE_CTL_UNSET_PLAYBACK,
    BSV_MOVIE_CTL_SET_FRAME_START, // before each frame; false without a movie
    BSV_MOVIE_CTL_SET_FRAME_END,   // after each frame; false without a movie
    BSV_MOVIE_CTL_FRAME_REWIND,    // after the game was taken back by a frame
    BSV_MOVIE_CTL_DEINIT,
    BSV_MOVIE_CTL_INIT,    // opens the movie that was asked for
    BSV_MOVIE_CTL_END_EOF, // whether the end of playback is to end the program now
    BSV_MOVIE_CTL_SET_END_EOF,
    BSV_MOVIE_CTL_END, // whether playback ran out of answers
    BSV_MOVIE_CTL_SET_END,
    BSV_MOVIE_CTL_UNSET_END,
};

bool bsv_movie_ctl(bsv_ctl_state state, void *data = nullptr);

// The base name of the recordings that the hotkey starts.
const std::string &bsv_movie_get_path();
void bsv_movie_set_path(std::string_view path);

// The movie named on the command line.
void bsv_movie_set_start_path(std::string_view path);

// Makes the file the open movie, without an on-screen message. On failure no movie is open.
bool bsv_movie_init_handle(const std::string &path, kesta_movie_type type);
