import "./t.ts";
let x;

console.log(x);
