// The replaceable method is deprecated, yet it is the one way to watch OpenSSL's random source from outside.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "CountingRandomSource.hpp"

#include <openssl/rand.h>

#include <random>

namespace kelvo::testing {
namespace {

int callCount = 0;
const RAND_METHOD* formerMethod = nullptr;
RAND_METHOD countingMethod{};

// Not the former method's bytes: OpenSSL's default hands back to the installed method.
int countedBytes(unsigned char* buffer, int size) {
    ++callCount;
    std::random_device device;
    for (int index = 0; index < size; ++index) buffer[index] = static_cast<unsigned char>(device());
    return 1;
}

}  // namespace

CountingRandomSource::CountingRandomSource() {
    callCount = 0;
    formerMethod = RAND_get_rand_method();
    countingMethod = *formerMethod;
    countingMethod.bytes = countedBytes;
    countingMethod.pseudorand = countedBytes;
    RAND_set_rand_method(&countingMethod);
}

CountingRandomSource::~CountingRandomSource() { RAND_set_rand_method(formerMethod); }

int CountingRandomSource::calls() const { return callCount; }

}  // namespace kelvo::testing
