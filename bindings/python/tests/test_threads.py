"""Calls from several threads at once: each paints and measures its own message."""

import threading

import kvcodeone


def test_threads_calling_at_once(helper):
    threads, rounds = 8, 12
    barrier = threading.Barrier(threads)
    failures = []

    def work(index):
        try:
            barrier.wait()
            for round_ in range(rounds):
                message = ("thread %d round %d " % (index, round_)).encode() + bytes([index] * round_)
                bpp = (1, 4, 8, 16, 24, 32)[(index + round_) % 6]
                pixels = kvcodeone.write(message, bpp=bpp, version=(None, "C", "E")[round_ % 3])
                assert (pixels.width, pixels.height) == kvcodeone.size(
                    message, version=(None, "C", "E")[round_ % 3])
                status, read, _ = helper.read_pixels(pixels)
                assert status == 0 and read == message, (index, round_)
        except Exception as error:  # reported below, from the main thread
            failures.append(error)

    workers = [threading.Thread(target=work, args=(i,)) for i in range(threads)]
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    assert not failures, failures
