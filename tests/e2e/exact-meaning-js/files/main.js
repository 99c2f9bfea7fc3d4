// Programs whose meaning a careless print would change.
function direct(x) {
  var y = 40;
  return eval("x + y");
}
console.log(direct(2));
globalThis.y = "global";
console.log((0, eval)("typeof y"));

let turns = 0;
outer: inner: while (turns < 3) {
  turns++;
  continue outer;
}
console.log(turns);
