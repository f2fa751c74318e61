// Runs the workload undisturbed, and again under a hail of timer and DMA interrupts. Reports both
// results and how many interrupts of each kind came.
#include "hardware.h"
#include "report.h"
#include "workload.h"

static volatile uint32_t timer_interrupts;
static volatile uint32_t dma_interrupts;
static uint32_t scratch;

static void count_interrupt(uint32_t requests)
{
    timer_interrupts += (requests & IRQ_TIMER0) != 0;
    dma_interrupts += (requests & IRQ_DMA3) != 0;
}

int main(void)
{
    report_value(run_workload(1));

    irq_handler = count_interrupt;
    IE = IRQ_TIMER0 | IRQ_DMA3;
    IME = 1;
    TMCNT_L(0) = (uint16_t)-701;
    TMCNT_H(0) = TIMER_ENABLE | TIMER_IRQ;
    dma_start(3, &scratch, &scratch, 1,
              DMA_AT_HBLANK | DMA_REPEAT | DMA_IRQ | DMA_SOURCE_FIXED | DMA_DESTINATION_FIXED);
    report_value(run_workload(2));
    IME = 0;

    report_value(timer_interrupts);
    report_value(dma_interrupts);
    REPORT->finished = 1;
    return 0;
}
