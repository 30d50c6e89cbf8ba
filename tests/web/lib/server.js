'use strict';
// server.js — the project's own server, `flickgame-services --web DIR`, started on 127.0.0.1 and a
// port the system picks, with its store in memory; stopped by the test that started it.
//
// The program is $FLICK_SERVICES, else build/server/flickgame-services of the source tree.
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');

const ROOT = path.resolve(__dirname, '../../..');

function servicesPath() {
  return process.env.FLICK_SERVICES || path.join(ROOT, 'build', 'server', 'flickgame-services');
}

class WebServer {
  // Serves `folder`; resolves once the server says where it listens.
  static start(folder, { extraArgs = [] } = {}) {
    const program = servicesPath();
    if (!fs.existsSync(program)) return Promise.reject(new Error(`${program} is not built (scripts/build.sh build)`));
    const child = childProcess.spawn(program, ['--listen', '127.0.0.1:0', '--storage', 'sqlite::memory:',
      '--config', path.join(ROOT, 'server', 'services.json'), '--web', folder, ...extraArgs],
    { stdio: ['ignore', 'pipe', 'pipe'] });
    return new Promise((resolve, reject) => {
      let output = '';
      const timer = setTimeout(() => {
        child.kill('SIGTERM');
        reject(new Error(`flickgame-services did not start: ${output}`));
      }, 20000);
      const read = (chunk) => {
        output += chunk;
        const m = /listening on (127\.0\.0\.1:\d+)/.exec(output);
        if (m) {
          clearTimeout(timer);
          resolve(new WebServer(child, `http://${m[1]}`, () => output));
        }
      };
      child.stdout.on('data', read);
      child.stderr.on('data', read);
      child.on('exit', (code) => {
        clearTimeout(timer);
        reject(new Error(`flickgame-services ended (${code}) before it listened: ${output}`));
      });
    });
  }

  constructor(child, origin, output) {
    this.child = child;
    this.origin = origin;
    this.output = output;
  }

  // Ends the server (SIGTERM) and waits for it.
  stop() {
    if (this.child.exitCode !== null || this.child.signalCode !== null) return Promise.resolve();
    return new Promise((resolve) => {
      this.child.once('exit', () => resolve());
      this.child.kill('SIGTERM');
    });
  }
}

module.exports = { WebServer, servicesPath, ROOT };
