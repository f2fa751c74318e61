/* Counts the primes below a limit and takes the CRC-32 of the sieve, as 6502 code. */
#define LIMIT 1000

unsigned prime_count;
unsigned long sieve_crc;
static unsigned char composite[LIMIT];

static unsigned long crc32(const unsigned char *bytes, unsigned size)
{
    unsigned long crc = 0xFFFFFFFFUL;
    unsigned char bit;
    while (size--) {
        crc ^= *bytes++;
        for (bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320UL : crc >> 1;
    }
    return ~crc;
}

void compute(void)
{
    unsigned number, multiple;
    for (number = 2; number < LIMIT; ++number) {
        if (composite[number])
            continue;
        ++prime_count;
        for (multiple = 2 * number; multiple < LIMIT; multiple += number)
            composite[multiple] = number % 251;
    }
    sieve_crc = crc32(composite, LIMIT);
}
