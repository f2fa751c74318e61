// A qemu-user plug-in that counts the guest instructions executed in each translated block. At
// exit it writes "ADDRESS COUNT" lines to the file named by KESTAVANE_COUNTS.
// Debian packages no header for plug-ins, so the few functions used are declared here.
#include <inttypes.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>

struct qemu_plugin_tb;
typedef uint64_t plugin_id;
enum {
    INLINE_ADD_U64 = 0
};

void qemu_plugin_register_vcpu_tb_trans_cb(plugin_id, void (*)(plugin_id, struct qemu_plugin_tb *));
void qemu_plugin_register_vcpu_tb_exec_inline(struct qemu_plugin_tb *, int operation, void *counter,
                                              uint64_t amount);
void qemu_plugin_register_atexit_cb(plugin_id, void (*)(plugin_id, void *), void *);
size_t qemu_plugin_tb_n_insns(const struct qemu_plugin_tb *);
uint64_t qemu_plugin_tb_vaddr(const struct qemu_plugin_tb *);

int qemu_plugin_version = 1;

struct block {
    uint64_t address;
    uint64_t executed;
    struct block *next;
};

static struct block *blocks;
static pthread_mutex_t blocks_lock = PTHREAD_MUTEX_INITIALIZER;

static void on_translation(plugin_id id, struct qemu_plugin_tb *translated)
{
    (void)id;
    struct block *block = malloc(sizeof *block);
    pthread_mutex_lock(&blocks_lock);
    *block = (struct block){qemu_plugin_tb_vaddr(translated), 0, blocks};
    blocks = block;
    pthread_mutex_unlock(&blocks_lock);
    qemu_plugin_register_vcpu_tb_exec_inline(translated, INLINE_ADD_U64, &block->executed,
                                             qemu_plugin_tb_n_insns(translated));
}

static void on_guest_exit(plugin_id id, void *unused)
{
    (void)id;
    (void)unused;
    FILE *report = fopen(getenv("KESTAVANE_COUNTS"), "w");
    if (!report)
        return;
    for (const struct block *block = blocks; block; block = block->next)
        fprintf(report, "%" PRIu64 " %" PRIu64 "\n", block->address, block->executed);
    fclose(report);
}

int qemu_plugin_install(plugin_id id, const void *info, int argc, char **argv)
{
    (void)info;
    (void)argc;
    (void)argv;
    qemu_plugin_register_vcpu_tb_trans_cb(id, on_translation);
    qemu_plugin_register_atexit_cb(id, on_guest_exit, NULL);
    return 0;
}
