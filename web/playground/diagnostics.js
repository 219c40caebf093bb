// The compiler's and the linker's messages as a list the page shows: one
// entry per error or warning, with where it points in the program's source
// and, for what the playground's WebAssembly target lacks, one plain
// sentence instead of the compiler's or linker's words.

// What the target lacks, by the messages it shows up in.
const lacks = [
    {
        test: /(cannot use '(try|throw)' with exceptions disabled|exceptions? (are|is) disabled)|__cxa_(throw|allocate_exception|begin_catch)/,
        sentence: 'Exceptions (try, throw, catch) are not available in the playground: its WebAssembly target has none, so report failures with return values instead.',
    },
    {
        test: /pthread_create|no (type|member|template) named '(thread|jthread|mutex|recursive_mutex|timed_mutex|shared_mutex|condition_variable|async|future|promise|lock_guard|unique_lock|scoped_lock|this_thread)' in namespace 'std'|<(thread|mutex|future|condition_variable|shared_mutex|stop_token|barrier|latch|semaphore)> is not supported/,
        sentence: 'Threads (std::thread, std::async and the like) are not available in the playground: its WebAssembly target runs a program on one thread.',
    },
];

// What the page says of a program without a main function. The linker
// never says it: wasi-libc refers to main weakly, so such a program would
// link and stop at its start; the compiled object is looked at instead.
export const noMain = 'the program has no main function (int main() { ... })';
export const otherMain = 'the program\'s main function has a form the playground cannot start: write int main() or int main(int argc, char** argv)';

// The program's own source, as the compiler names it.
const own = (file) => file === undefined || /(^|\/)src\/main\.cpp$/.test(file);

// Splits a log into entries {line, column, severity, message, hint}; line
// and column are 0 for what points at no place in the source (the linker's
// messages). An error or warning inside a header (the layer's static
// assertions, a library template) points at the program's line that led
// there: the first note after it that names a place in the program ("in
// instantiation of ... requested here", "required from here").
export function diagnose(log) {
    const entries = [];
    const seen = new Set();
    let outside = null; // the latest entry that points into a header
    for (const raw of log.split('\n')) {
        const text = raw.replace(/\r$/, '');
        let m = /^(?:([^:\s][^:]*?):)?(\d+):(\d+): (fatal error|error|warning|note): (.*)$/.exec(text);
        let entry = null;
        if (m && m[4] === 'note') {
            if (outside && own(m[1])) {
                outside.line = Number(m[2]);
                outside.column = Number(m[3]);
                outside = null;
            }
            continue;
        }
        if (m) {
            entry = { line: Number(m[2]), column: Number(m[3]), severity: m[4] === 'warning' ? 'warning' : 'error', message: m[5] };
            outside = own(m[1]) ? null : entry;
            if (outside) {
                entry.line = 0;
                entry.column = 0;
            }
        } else if (/^fatal error: too many errors emitted/.test(text)) {
            // Clang stops at its error limit (-ferror-limit) with a line that
            // points nowhere: the list says that more may follow.
            const errors = entries.filter((e) => e.severity === 'error').length;
            entry = { line: 0, column: 0, severity: 'error', message: `the compiler stopped after these ${errors} errors; there may be more: mend these and build again to see the rest` };
        } else if ((m = /^(?:wasm-ld|ld|lld)[^:]*: (error|warning): (.*)$/.exec(text))) {
            // (A missing main never gets here: the compiler worker finds it
            // in the object before linking.)
            entry = { line: 0, column: 0, severity: m[1], message: m[2].replace(/^\/src\/main\.o: /, '') };
        } else {
            continue;
        }
        const lack = lacks.find((l) => l.test.test(entry.message));
        if (lack) {
            // One sentence stands for all the messages of one lack.
            if (seen.has(lack)) continue;
            seen.add(lack);
            entry.hint = lack.sentence;
            if (!entry.line) entry.message = lack.sentence;
        }
        entries.push(entry);
    }
    return entries;
}
