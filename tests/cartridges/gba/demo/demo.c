// The demonstration cartridge: fly a kestrel over the hills at sunset and catch the sparks.
// The best score is kept in the cartridge's save memory.
#include "art.h"
#include "display.h"
#include "music.h"

enum {
    SPARKS = 6,
    SPEED = 2,
    REACH = 12,
    SPRITE_SIZE = 16,
    HIGHEST_SCORE = 250,
    SAVE_MARK = 'K',
};

struct point {
    int x, y;
};

static struct point bird = {48, 72};
static int faces_left;
static struct point sparks[SPARKS];
static int score, best;

static void load_best(void)
{
    best = SRAM[0] == SAVE_MARK ? SRAM[1] : 0;
}

// The mark goes in last, so that it never stands beside a score not yet written. The score has one
// byte, which HIGHEST_SCORE keeps it within.
static void save_best(void)
{
    SRAM[1] = best;
    SRAM[0] = SAVE_MARK;
}

static int clamp(int value, int highest)
{
    return value < 0 ? 0 : value > highest ? highest : value;
}

static void steer(void)
{
    const unsigned held = ~KEYINPUT;
    const int dx = !!(held & KEY_RIGHT) - !!(held & KEY_LEFT);
    const int dy = !!(held & KEY_DOWN) - !!(held & KEY_UP);
    bird.x = clamp(bird.x + SPEED * dx, SCREEN_WIDTH - SPRITE_SIZE);
    bird.y = clamp(bird.y + SPEED * dy, SCREEN_HEIGHT - SPRITE_SIZE);
    if (dx != 0)
        faces_left = dx < 0;
}

// The top six bits of the generator's state give 0 to 63, so a height of 48 to 111. Its low bits
// would repeat after a few steps.
static void release(struct point *spark, int x)
{
    static uint32_t seed = 1;
    seed = seed * 1664525 + 1013904223;
    *spark = (struct point){x, 48 + (seed >> 26)};
}

static int is_near(int distance)
{
    return distance > -REACH && distance < REACH;
}

static void move_spark(struct point *spark)
{
    const int caught = is_near(spark->x - bird.x) && is_near(spark->y - bird.y);
    if (caught) {
        play_chime();
        score = clamp(score + 1, HIGHEST_SCORE);
    }
    if (score > best) {
        best = score;
        save_best();
    }
    // A caught spark goes straight back to the right edge, without the step. A missed one follows
    // at x = -17, when it is wholly off the screen.
    if (caught || --spark->x < -SPRITE_SIZE)
        release(spark, SCREEN_WIDTH);
}

static void show(int frame)
{
    show_scenery(frame);
    show_scores(score, best);
    place_sprite(0, bird.x, bird.y, frame & 8 ? TILE_BIRD_UP : TILE_BIRD_DOWN,
                 OBJ_16X16 | (faces_left ? OBJ_MIRRORED : 0));
    // The bobbing of up to 4 pixels is only drawn; catching goes by the unshifted y.
    for (int i = 0; i < SPARKS; ++i)
        place_sprite(1 + i, sparks[i].x, sparks[i].y + sine(4 * frame + 40 * i) / 64, TILE_SPARK,
                     OBJ_16X16);
}

int main(void)
{
    load_best();
    load_art();
    hide_sprites();
    start_music();
    for (int i = 0; i < SPARKS; ++i)
        release(&sparks[i], 90 + 42 * i);

    DISPSTAT = DISPSTAT_VBLANK_IRQ;
    IE = IRQ_VBLANK;
    // The wrap after 65536 frames does not show, as the tune's 512 frames and the sun's 1024 both
    // divide it.
    for (int frame = 0;; frame = (frame + 1) & 0xFFFF) {
        bios_wait_vblank();
        // Sound and drawing come straight after the wait, to fall within the vertical blank. The
        // picture therefore shows the positions worked out in the frame before.
        step_music(frame);
        show(frame);
        steer();
        for (int i = 0; i < SPARKS; ++i)
            move_spark(&sparks[i]);
    }
}
